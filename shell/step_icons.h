#pragma once
// Pictures the windows draw themselves: the main window's 16 x 16 image list (`ImageList1`:
// 0 running step, 1 finished step, 2 failed step) and the buttons' pictures.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tk {

inline constexpr int kStepIconCount = 3;
QPixmap stepIcon(int index);   // 16 x 16; a null pixmap for an unknown index

enum class Picture { Flash, Multiboot, Configure, OpenImage, Folder, Help, Usb, Hdd, Cancel, Refresh, Copy, Paste };
QIcon pictureIcon(Picture picture, int size = 32);

// The about page's two logos.
QPixmap makerLogo();
QPixmap publisherLogo();

} // namespace tk
