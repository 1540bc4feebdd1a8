#include "multiboot/box_steps.h"

#include "connection/box_connection.h"
#include "core/error_text.h"

#include <QFile>

namespace tk::multiboot {

void ignoringErrors(const std::function<void()>& step)
{
    try {
        step();
    } catch (const ConnectionLost&) {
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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QStringLiteral("cannot write '%1': %2").arg(local, file.errorString()));
    file.close();
    box.IdFTP1().put(local, boxPath);
}

qint64 resourceSize(const QString& name)
{
    return QFile(QStringLiteral(":/box/") + name).size();
}

} // namespace tk::multiboot
