#include "discovery.h"
#include "shell_lines.h"

#include "../common/lines.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tkboot {

namespace {

void appendText(char* out, int capacity, const char* text)
{
    int n = static_cast<int>(strlen(out));
    while (*text && n < capacity - 1)
        out[n++] = *text++;
    out[n] = 0;
}

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const char* folder, const char* name)
{
    char path[128] = {};
    appendText(path, sizeof path, folder);
    appendText(path, sizeof path, "/");
    appendText(path, sizeof path, name);
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void skipRestOfLine(box::LineReader& reader)
{
    char rest[128];
    while (reader.next(rest, sizeof rest - 1)) {
        size_t n = strlen(rest);
        if (n > 0 && rest[n - 1] == '\n')
            return;
    }
}

const char kStick[] = "/mnt/usb/tkboot";
const char kDisk[] = "/hdd/tkboot";

// Mounts a device, lists its tkboot folder into `reply` and adds the images found there.
void listDevice(EntryTable& table, const char* mount, const char* list, const char* reply, const char* folder,
                const char* remembered)
{
    ::system(mount);
    ::system(list);
    // ls runs, and the shell creates the reply, only if the folder test succeeds; without a tkboot
    // folder there is nothing to open and the table stays as it is.
    int fd = ::open(reply, O_RDONLY);
    if (fd >= 0) {
        addListedImages(table, fd, folder, remembered);
        ::close(fd);
    }
}

}  // namespace

bool isListableImageName(const char* name)
{
    size_t n = strlen(name);
    if (n < 1 || n > kNameField - 1 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '/')
            return false;
    }
    return true;
}

bool setFlashEntry(EntryTable& table, const char* release)
{
    table.text[0][0] = 0;
    appendText(table.text[0], kNameField, "FlashImage");
    if (release) {
        // The name and this separator take 13 characters, which leaves 18 of the 31 for the
        // release; the comparison below uses the release as passed in, not the cut text.
        appendText(table.text[0], kNameField, " - ");
        appendText(table.text[0], kNameField, release);
    }
    return release && strcmp(release, "2.4.20") == 0;
}

void addListedImages(EntryTable& table, int listingFd, const char* folder, const char* remembered)
{
    box::LineReader reader(listingFd);
    constexpr unsigned kLimit = 127;
    char piece[kLimit + 1];
    while (reader.next(piece, kLimit)) {
        // A longer line is one name too long for an entry: its rest is no name of its own.
        if (strlen(piece) == kLimit && piece[kLimit - 1] != '\n')
            skipRestOfLine(reader);
        box::cutControlChars(piece);
        if (!isListableImageName(piece) || !isFolder(folder, piece) || table.last + 1 >= kMaxEntries)
            continue;
        ++table.last;
        strcpy(table.text[table.last], piece);
        if (strcmp(piece, remembered) == 0)
            table.preselected = table.last;
    }
}

bool discoverImages(EntryTable& table, const char* remembered)
{
    bool skipLogo = false;
    ::system(shell::kRelease);
    int fd = ::open("/tmp/rcf", O_RDONLY);
    if (fd >= 0) {
        char release[28];
        box::LineReader(fd).next(release, 27);
        box::cutControlChars(release);
        skipLogo = setFlashEntry(table, release);
        ::close(fd);
    } else {
        setFlashEntry(table, nullptr);
    }

    listDevice(table, shell::kStickMount, shell::kStickList, "/tmp/rc0", kStick, remembered);
    table.firstHdd = table.last + 1;
    listDevice(table, shell::kDiskMount, shell::kDiskList, "/tmp/rc1", kDisk, remembered);
    ::system(shell::kClearReplies);
    return skipLogo;
}

// Expects an entry from 1 on, since entry 0 is the flash image and has no folder.
void imageFolderOf(const EntryTable& table, int entry, char* out, int capacity)
{
    out[0] = 0;
    appendText(out, capacity, entry < table.firstHdd ? kStick : kDisk);
    appendText(out, capacity, "/");
    appendText(out, capacity, table.text[entry]);
}

}  // namespace tkboot
