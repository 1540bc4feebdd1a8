#pragma once
#include <QString>

namespace tk {

// The login of a box that nobody has configured yet: the values the configuration page
// shows before the settings file has said otherwise. Kept in one place on purpose.
struct BoxLoginDefaults {
    QString user;
    QString password;
    QString address;
};

const BoxLoginDefaults& boxLoginDefaults();

} // namespace tk
