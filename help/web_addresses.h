#pragma once
// The web addresses the program opens or asks: one place for all of them.
#include <QString>

namespace tk {

struct WebAddresses {
    QString SiteAddress;          // the publisher's web site (about page, publisher's picture)
    QString ProductPageAddress;   // the product page (maker's logo and texts, newer version)
    QString VersionFileAddress;   // the version file "TKversion" of the update check
};

// The addresses the program ships with.
const WebAddresses& defaultWebAddresses();

// Only web pages are opened from texts that a language file or a server supplies.
bool isWebAddress(const QString& address);

} // namespace tk
