#include "help/web_addresses.h"

#include <QUrl>

namespace tk {

const WebAddresses& defaultWebAddresses()
{
    static const WebAddresses addresses{
        QStringLiteral("https://www.ferolink.example/"),
        QStringLiteral("https://www.orvanta.example/tunerkeeper/"),
        QStringLiteral("https://www.orvanta.example/tunerkeeper/TKversion"),
    };
    return addresses;
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

} // namespace tk
