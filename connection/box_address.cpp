#include "box_address.h"

#include "connection_errors.h"

#include <QStringList>

namespace tk {

namespace {

bool isIpv4(const QStringList& parts)
{
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

bool isHostLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
        return false;
    for (QChar c : label) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool isPlainBoxAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 253)
        return false;
    const QStringList parts = address.split('.');
    if (isIpv4(parts))
        return true;
    bool allNumeric = true;
    for (const QString& p : parts) {
        if (!isHostLabel(p))
            return false;
        for (QChar c : p)
            if (!c.isDigit())
                allNumeric = false;
    }
    return !allNumeric; // "1.2.3.999" is a broken address, not a name
}

QString webLoginProblem(const QString& user, const QString& password)
{
    struct Part {
        const char* name;
        const QString& text;
        QString refused;
    };
    const Part parts[] = {{"user name", user, QStringLiteral(":@/?#")}, {"password", password, QStringLiteral("@/?#")}};
    for (const Part& part : parts) {
        for (QChar c : part.text) {
            if (c == '\n' || c == '\r')
                return QString("the %1 holds a line end").arg(part.name);
            if (part.refused.contains(c))
                return QString("the %1 holds '%2', which a web address cannot carry as typed").arg(part.name, c);
        }
    }
    return {};
}

QString webRequestCommand(const QString& user, const QString& password,
                          const QString& address, const QString& path)
{
    if (!isPlainBoxAddress(address))
        throw BoxAddressError("the box address '" + address.toStdString()
                              + "' is not an IPv4 address or host name");
    if (const QString problem = webLoginProblem(user, password); !problem.isEmpty())
        throw WebLoginError(problem.toStdString());
    // The answer goes into a file of our own, never onto a device: older wgets remove their
    // output file when the answer is an HTTP error or is cut short. The status is wget's.
    return "wget -O " + WebAnswerFile + ' ' + shellQuote("http://" + user + ":" + password + "@" + address + path)
           + "; tkweb=$?; rm -f " + WebAnswerFile + "; (exit $tkweb)";
}

} // namespace tk
