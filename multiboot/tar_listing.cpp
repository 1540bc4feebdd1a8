#include "multiboot/tar_listing.h"

#include <algorithm>

namespace tk::multiboot {

namespace {

// A folder is listed and stored with a "/" behind its name; "./" is the folder itself.
QByteArray comparable(QByteArray name)
{
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    return name;
}

// A line or a name as a message shows it: without control characters, trimmed.
QString shown(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text.trimmed();
}

// A line of the shell's echo without its blanks and control characters: the box's line editor
// breaks a command longer than the terminal is wide into several lines, at any character.
std::string compact(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f)
            out += c;
    return out;
}

} // namespace

TarListing::TarListing(const std::string& echoTail) : m_echoTail(compact(echoTail)) {}

void TarListing::line(const std::string& line)
{
    if (m_ended)
        return;
    if (!m_echoed) {
        m_echoSeen += compact(line);
        m_echoed = m_echoSeen.find(m_echoTail) != std::string::npos;
        if (m_echoed)
            m_echoSeen.clear();
        return;
    }
    if (line.find("TK>") != std::string::npos) {
        m_ended = true;
        return;
    }
    std::string name = line;
    while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
        name.pop_back();
    if (name.empty())
        return;
    if (name == "." || name.rfind("./", 0) == 0)
        m_names.push_back(QByteArray::fromStdString(name));
    else if (m_other.isEmpty())
        m_other = shown(QByteArray::fromStdString(name));
}

QString tarListingProblem(const TarListing& listing, const TarReading& tar)
{
    if (!listing.firstOtherLine().isEmpty())
        return QStringLiteral("tar on the box said: ") + listing.firstOtherLine();
    if (!tar.refusal.isEmpty())
        return QStringLiteral("the tar made on the box cannot be read to its end: ") + tar.refusal;
    QList<QByteArray> listed, held;
    for (const QByteArray& name : listing.names())
        listed << comparable(name);
    for (const TarMember& member : tar.members)
        held << comparable(member.name);
    std::sort(listed.begin(), listed.end());
    std::sort(held.begin(), held.end());
    QList<QByteArray> missing, unlisted;
    std::set_difference(listed.begin(), listed.end(), held.begin(), held.end(), std::back_inserter(missing));
    std::set_difference(held.begin(), held.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    if (!missing.isEmpty())
        return QStringLiteral("the tar made on the box lacks \"%1\", which tar listed as packed").arg(shown(missing.first()));
    if (!unlisted.isEmpty())
        return QStringLiteral("the tar made on the box holds \"%1\", which tar did not list").arg(shown(unlisted.first()));
    if (listed.isEmpty())
        return QStringLiteral("tar on the box listed nothing it packed");
    return {};
}

} // namespace tk::multiboot
