// The loader configuration /var/etc/tkboot.cfg: four LF-ended lines, the version "1.0",
// the remembered image name (or "FlashImage"), and "no" to switch the menu or the boot
// logo off.
#pragma once

namespace tkboot {

constexpr int kConfigField = 128;

struct LoaderConfig {
    char version[kConfigField] = {};
    char name[kConfigField] = {};
    bool menuOff = false;
    bool logoOff = false;
};

// Reads the file; a missing file, another version or CR LF line ends give the defaults
// (menu and logo on, "FlashImage").
LoaderConfig readConfig(const char* path);
// Writes the four lines; false when the file cannot be written.
bool writeConfig(const char* path, const LoaderConfig& config);

}  // namespace tkboot
