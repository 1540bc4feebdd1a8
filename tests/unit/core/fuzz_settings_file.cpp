// Feeds arbitrary bytes to the settings file reader, and writes back what it read.
#include "core/password_vault.h"
#include "core/settings_file.h"

#include <QDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const tk::PasswordVault vault(QDir::tempPath() + QStringLiteral("/tk-fuzz-no-such-key"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tk::SettingsRead read = tk::readSettingsFile(bytes, tk::SettingsValues{}, vault);
    tk::writeSettingsFile(read.values, QString());
    return 0;
}
