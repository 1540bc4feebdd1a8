/*
 * Decides by name alone which files a transfer moves. receiveSelects and sendSelects reject copies
 * first and then look for their words anywhere in the name, so "services.bak" stays out although
 * it holds "service". isBareName and travelsInFtpCommand test the form of a name, not its meaning,
 * and callers combine them with the selection.
 */
#include "settings/selection.h"

namespace tk::settings {
namespace {

bool containsAny(const QString& name, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (name.contains(QLatin1String(word), Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool isCopy(const QString& name)
{
    return containsAny(name, {"bak", "org"});
}

} // namespace

bool receiveSelects(const QString& name, bool withTimer)
{
    if (isCopy(name))
        return false;
    return containsAny(name, {"bouquet", "config", "registry", "service", "playlist", "timeOffsetMap"})
        || (withTimer && containsAny(name, {"timer"}));
}

bool sendSelects(const QString& name, bool withTimer)
{
    if (isCopy(name))
        return false;
    // Narrower than the receive: a name selected there only for "config", "registry", "playlist"
    // or "timeOffsetMap" is not sent back.
    return containsAny(name, {"bouquet", "service"}) || (withTimer && containsAny(name, {"timer"}));
}

bool isBareName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool travelsInFtpCommand(const QString& name)
{
    return !name.contains(QChar(u'\r')) && !name.contains(QChar(u'\n')) && !name.contains(QChar(u'\0'));
}

QString findSatelliteList(const QStringList& listing)
{
    const QString wanted = QLatin1String(kSatelliteList);
    // The exact name wins even when "Satellites.XML" stands earlier in the listing.
    if (listing.contains(wanted))
        return wanted;
    for (const QString& name : listing) {
        if (isBareName(name) && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

} // namespace tk::settings
