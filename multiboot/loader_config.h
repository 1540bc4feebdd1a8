#pragma once
// The multiboot loader's configuration tkboot.cfg: four lines, each ended by one LF.
//
//   1.0            format version, the only one accepted
//   FlashImage     default image: an image folder's name, or the firmware in flash
//   yes            show the boot menu ("no": boot the default at once)
//   yes            show the boot logo
#include <QByteArray>
#include <QString>

namespace tk::multiboot {

inline const QString kFlashImage = QStringLiteral("FlashImage");
inline const QString kLoaderCfgVersion = QStringLiteral("1.0");
// A loader program on the box of this many bytes or fewer counts as missing.
constexpr qint64 LoaderMinSize = 40000;

struct LoaderCfg {
    QString LoaderCfgVersion = kLoaderCfgVersion;
    QString DefaultImage = kFlashImage;
    QString LoaderCfgLine3 = QStringLiteral("yes"); // show menu
    QString LoaderCfgLine4 = QStringLiteral("yes"); // show logo

    bool operator==(const LoaderCfg&) const = default;
};

// The four lines of a configuration file: a line ends at LF or CR LF (a CR is never part of
// a line), a line missing at the end reads as empty.
LoaderCfg parseLoaderCfg(const QByteArray& bytes);
// Whether the loader accepts a configuration of this version.
bool loaderCfgUsable(const LoaderCfg& cfg);
// The file as the loader reads it: the four values, one LF after each.
QByteArray writeLoaderCfg(const LoaderCfg& cfg);

} // namespace tk::multiboot
