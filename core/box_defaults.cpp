#include "core/box_defaults.h"

namespace tk {

const BoxLoginDefaults& boxLoginDefaults()
{
    static const BoxLoginDefaults defaults{
        QStringLiteral("root"),
        QStringLiteral("quilpane"),
        QStringLiteral("192.168.0.12"),
    };
    return defaults;
}

} // namespace tk
