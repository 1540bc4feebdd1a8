#pragma once
// Small steps of the multiboot operations on an open box connection.
#include <QByteArray>
#include <QString>

#include <functional>

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

// Runs `step`; an error it raises is dropped, except a lost connection, which ends the
// operation as every other wait does.
void ignoringErrors(const std::function<void()>& step);

// Downloads boxPath into TempDir/pcName (an older copy is replaced) and returns its bytes.
QByteArray fetchBoxFile(BoxConnection& box, const QString& boxPath, const QString& pcName);
// Writes `bytes` into TempDir/pcName (an older copy is replaced) and uploads it to boxPath.
void putBoxFile(BoxConnection& box, const QByteArray& bytes, const QString& pcName, const QString& boxPath);
// Size in bytes of a resource of the program.
qint64 resourceSize(const QString& name);

} // namespace tk::multiboot
