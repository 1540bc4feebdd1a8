// The loader's menu entries: entry 0 the flash image, then the images of the USB stick,
// then those of the hard disk.
#pragma once

namespace tkboot {

constexpr int kMaxEntries = 99;
constexpr int kNameField = 32;  // an entry holds up to 31 characters

struct EntryTable {
    char text[kMaxEntries][kNameField] = {};
    int last = 0;           // index of the last filled entry
    int firstHdd = 1;       // index of the first hard-disk entry
    int preselected = 0;    // the last entry equal to the remembered name
};

}  // namespace tkboot
