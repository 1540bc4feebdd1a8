// Finding the images: the flash entry with the kernel release, then the folders below
// /mnt/usb/tkboot and /hdd/tkboot as the shell lists them.
#pragma once

#include "entries.h"

namespace tkboot {

// A folder name the loader lists: 1 to 31 bytes (what an entry and the configuration's
// name line hold), none of them a control character or "/", and neither "." nor "..".
// Every other byte stands quoted in the switch script.
bool isListableImageName(const char* name);

// Entry 0: "FlashImage - " and the release (cut to fit an entry); true when the release is
// exactly "2.4.20", whose boxes show no boot logo.
bool setFlashEntry(EntryTable& table, const char* release);

// Adds the names of a listing (one per line) that are image folders below `folder`; a
// name equal to `remembered` becomes the preselected entry.
void addListedImages(EntryTable& table, int listingFd, const char* folder, const char* remembered);

// The whole discovery with the shell's help; true when the boot logo is to be skipped.
bool discoverImages(EntryTable& table, const char* remembered);

// The image folder of an entry: "/mnt/usb/tkboot/NAME" or "/hdd/tkboot/NAME".
void imageFolderOf(const EntryTable& table, int entry, char* out, int capacity);

}  // namespace tkboot
