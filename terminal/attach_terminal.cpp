#include "terminal/attach_terminal.h"

#include "shell/main_form.h"
#include "shell/session/box_session.h"
#include "terminal/telnet_form.h"

#include <QLineEdit>
#include <QPushButton>

namespace tk {

TTelnetForm& attachTerminalWindow(TForm1& form)
{
    if (TTelnetForm* existing = telnetFormOf(form))
        return *existing;
    BoxSession& session = boxSessionOf(form);
    BoxConnection* connection = &session.connection();
    auto* window = new TTelnetForm(session.host(), [connection] { return connection->inOperation(); }, &form);
    QObject::connect(form.SBrivarIrovoz, &QPushButton::clicked, window,
                     [&form] { openTerminal(form, QStringLiteral("/")); });
    return *window;
}

TTelnetForm* telnetFormOf(TForm1& form)
{
    return form.findChild<TTelnetForm*>(QString(), Qt::FindDirectChildrenOnly);
}

void openTerminal(TForm1& form, const QString& startDir)
{
    attachTerminalWindow(form).openIn(form.IP->text(), startDir);
}

} // namespace tk
