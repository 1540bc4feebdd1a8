#pragma once
// Small steps of the multiboot operations on an open box connection.
#include "core/error_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
// A link where the program would write: the folder holding it is not the program's to fill.
class LinkInTheWay : public Error {
public:
    using Error::Error;
};
// Fails (a LinkInTheWay naming the link) unless every part of image/relative below `image`, for
// each of `relatives`, is a real folder or file on the box or not there yet. The box is asked
// again when its answer does not arrive; a plain Error when it never does.
void requireNoLinksBelow(BoxConnection& box, const QString& image, const QStringList& relatives);
// Runs `work`; when it fails (a lost connection aside) the folder is removed from the box
// before the error goes on.
void removingFolderOnFailure(BoxConnection& box, const QString& folder, const std::function<void()>& work);
// Why `name` cannot be given to a folder of device/tkboot, from a listing made now: a folder
// there (other than `except`, the one being renamed; empty for a new folder) takes that name
// (letter case aside), or the box gave no listing. Empty when the name is free.
QString nameTakenOnDevice(BoxConnection& box, const QString& device, const QString& name, const QString& except);
// Size in bytes of a resource of the program.
qint64 resourceSize(const QString& name);

} // namespace tk::multiboot
