#include "restart/box_restart.h"

#include "shell/main_form.h"
#include "shell/session/box_session.h"

#include <QPushButton>

#include <stdexcept>

namespace tk {

BoxRestart& attachBoxRestart(TForm1& form)
{
    auto* session = form.findChild<BoxSession*>(QString(), Qt::FindDirectChildrenOnly);
    if (!session)
        throw std::logic_error("the box restart needs the form's box session");
    auto* restart = new BoxRestart(session->connection(), session->host(), &form);
    QObject::connect(form.SBhardReset, &QPushButton::clicked, restart, &BoxRestart::SBhardResetClick);
    QObject::connect(form.SBsoftReset, &QPushButton::clicked, restart, &BoxRestart::SBsoftResetClick);
    return *restart;
}

BoxRestart* boxRestartOf(TForm1& form)
{
    return form.findChild<BoxRestart*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace tk
