#pragma once
// Files the flash page's end-to-end tests drop: real cramfs images and drops as the desktop
// delivers them.
#include <QString>
#include <QStringList>

class TForm1;

// A big-endian cramfs image of a few files, about `kbytes` in size, made by mkfs.cramfs.
QString makeCramfsImage(const QString& folder, const QString& name, int kbytes);

// Drops local files onto the flash page's panel as the desktop does, then lets the handlers
// run (they run after the drop event).
void dropOnFlashPage(TForm1& form, const QStringList& paths);

// Drags entry `row` of the recent list onto the flash page's panel and drops it there.
void dragRecentEntry(TForm1& form, int row);

QByteArray fileBytes(const QString& path);
