#pragma once
// The flash backup's packing: the archive writer with the flash backup header.
#include "flash/flash_backup.h"

namespace tk::archive {
class TZip;
}

namespace tk {

class ZipForBackup : public FlashArchiver {
public:
    explicit ZipForBackup(archive::TZip& zip) : m_zip(zip) {}
    bool packFlashBackup(const QString& archive, const QStringList& files) override;

private:
    archive::TZip& m_zip;
};

} // namespace tk
