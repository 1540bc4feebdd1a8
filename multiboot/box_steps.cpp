#include "multiboot/box_steps.h"

#include "connection/box_connection.h"
#include "core/error_text.h"
#include "connection/connection_errors.h"
#include "connection/shell_quote.h"
#include "multiboot/image_names.h"
#include "multiboot/link_check_rules.h"

#include <QFile>

#include <optional>

namespace tk::multiboot {

void ignoringErrors(const std::function<void()>& step)
{
    try {
        step();
    } catch (const ConnectionLost&) {
        // This handler must stand before the general one, which would otherwise swallow the lost
        // connection.
        throw;
    } catch (const std::exception&) {
    }
}

QByteArray fetchBoxFile(BoxConnection& box, const QString& boxPath, const QString& pcName)
{
    const QString local = box.tempFile(pcName);
    QFile::remove(local);
    box.IdFTP1().get(boxPath, local);
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read '%1': %2").arg(local, file.errorString()));
    return file.readAll();
}

void putBoxFile(BoxConnection& box, const QByteArray& bytes, const QString& pcName, const QString& boxPath)
{
    const QString local = box.tempFile(pcName);
    QFile::remove(local);
    QFile file(local);
    // The flush brings out write errors still held back by buffering, before a truncated file
    // could be uploaded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QStringLiteral("cannot write '%1': %2").arg(local, file.errorString()));
    file.close();
    box.IdFTP1().put(local, boxPath);
}

void requireNoLinksBelow(BoxConnection& box, const QString& image, const QStringList& relatives)
{
    const QString reply = QStringLiteral("/tmp/rc");
    const QStringList paths = pathsBelow(image, relatives);
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        box.sendCommand(firstLinkCommand(paths, reply));
        std::optional<QStringList> lines;
        ignoringErrors([&] { lines = box.fetchReplyFile(reply, 0, QStringLiteral("rc")); });
        box.sendCommand(QStringLiteral("rm -f ") + reply);
        bool ok = false;
        const int first = lines && !lines->isEmpty() ? lines->first().trimmed().toInt(&ok) : -1;
        if (!ok || first < 0 || first > paths.size())
            continue; // no answer, or none that names a path asked about
        if (first > 0)
            throw LinkInTheWay(QStringLiteral("\"%1\" is a link: the program does not go through it").arg(paths[first - 1]));
        return;
    }
    throw Error(QStringLiteral("the box did not tell whether \"%1\" holds links").arg(image));
}

void removingFolderOnFailure(BoxConnection& box, const QString& folder, const std::function<void()>& work)
{
    try {
        work();
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        box.sendCommand(QStringLiteral("rm -rf ") + shellQuote(folder));
        throw;
    }
}

QString nameTakenOnDevice(BoxConnection& box, const QString& device, const QString& name, const QString& except)
{
    const QString reply = QStringLiteral("/tmp/rc");
    const QString tkboot = device + QStringLiteral("/tkboot");
    box.sendCommand(QStringLiteral("ls -1a ") + shellQuote(tkboot) + QStringLiteral(" > ") + reply);
    std::optional<QStringList> listing;
    ignoringErrors([&] { listing = box.fetchReplyFile(reply, 0, QStringLiteral("rc")); });
    box.sendCommand(QStringLiteral("rm -f ") + reply);
    if (!listing)
        return QStringLiteral("the box did not list \"%1\"").arg(tkboot);
    if (clashingEntry(*listing, name, listing->indexOf(except)) >= 0)
        return QStringLiteral("\"%1\" is already on the device").arg(tkboot + u'/' + name);
    return {};
}

qint64 resourceSize(const QString& name)
{
    return QFile(QStringLiteral(":/box/") + name).size();
}

} // namespace tk::multiboot
