#include "shell/session/box_session.h"

#include "archive/zip_component.h"
#include "shell/main_form.h"
#include "core/people.h"

namespace tk {

BoxSession::BoxSession(TForm1& form)
    : QObject(&form), m_host(new FormConnectionHost(form)), m_connection(new BoxConnection(*m_host, this))
{
    archive::setWarningBox([&form](const std::string& /*caption*/, const std::string& message) {
        form.MyDlg(QString::fromStdString(message), Question::Warning, Question::Ok, 0, 0);
    });
}

BoxSession& attachBoxSession(TForm1& form)
{
    return *new BoxSession(form);
}

BoxSession& boxSessionOf(TForm1& form)
{
    // The search takes direct children only, and attaches a session when there is none;
    // attachBoxSession itself creates a new one at every call.
    auto* session = form.findChild<BoxSession*>(QString(), Qt::FindDirectChildrenOnly);
    return session ? *session : attachBoxSession(form);
}

} // namespace tk
