#pragma once
// Files the flash page's end-to-end tests drop: real cramfs images and drops as the desktop
// delivers them.
#include "fakebox/fakebox.h"

#include <QString>
#include <QStringList>
#include <functional>

class QProgressBar;
class TForm1;

// A big-endian cramfs image of a few files, about `kbytes` in size, made by mkfs.cramfs.
QString makeCramfsImage(const QString& folder, const QString& name, int kbytes);

// Drops local files onto the flash page's panel as the desktop does, then lets the handlers
// run (they run after the drop event).
void dropOnFlashPage(TForm1& form, const QStringList& paths);

// Drags entry `row` of the recent list onto the flash page's panel and drops it there.
void dragRecentEntry(TForm1& form, int row);

QByteArray fileBytes(const QString& path);

// One entry of an archive as Info-ZIP's unzip reads it (empty when it cannot).
QByteArray unzipEntry(const QString& archive, const QString& entry);

// A box whose flash sleeps `ms` per erase block, so it is surely still busy when it dies.
tk::FakeBox::Options slowBox(int ms);

// Runs `act` the first time `bar` moves to a value for which `when` holds; `done` is set.
void actWhenBarMoves(QProgressBar* bar, std::function<bool(int)> when, std::function<void()> act, bool& done);
// The same with the box dying.
void dieWhenBarMoves(QProgressBar* bar, tk::FakeBox& box, std::function<bool(int)> when, bool& died);
