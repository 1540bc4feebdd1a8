// tkboot: the multiboot loader, run by the box's start hook line
// "/var/etc/tkboot || /tmp/tkp" at every start. Shows the boot menu, remembers the choice
// in /var/etc/tkboot.cfg and ends with 0 (boot the flash image) or 255 (an image was
// chosen: /tmp/tkp starts it).
#include "config.h"
#include "discovery.h"
#include "handover.h"
#include "image_check.h"
#include "logo.h"
#include "menu.h"
#include "remote.h"
#include "screen.h"
#include "shell_lines.h"

#include "../common/io.h"
#include "../platform/display.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

using namespace tkboot;

const char kConfigPath[] = "/var/etc/tkboot.cfg";
const char kGoPath[] = "/var/etc/tkboot.go";
const char kSwitchPath[] = "/tmp/tkp";

void missingGoScreen(Screen& screen)
{
    drawMissingGoScreen(screen.canvas());
    box::platform::waitMs(7000);
}

void incompleteImageScreen(Screen& screen, const char* folder, const char* name)
{
    sayLine("Image incomplete: ");
    sayLine(folder);
    sayLine("\n");
    drawIncompleteImageScreen(screen.canvas(), name);
    box::platform::waitMs(7000);
}

bool isFolder(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strncmp(argv[1], "--v", 3) == 0) {
        const char line[] = "TK menu version: 1.0\n";
        box::writeAll(1, line, sizeof line - 1);
        return 0;
    }
    setUpVideo();
    Remote remote;
    remote.open();
    LoaderConfig config = readConfig(kConfigPath);

    static EntryTable entries;
    int chosen = 0;
    bool skipLogo = false;
    Screen screen;
    char folder[128] = {};
    if (screen.setUp(720, 576, 8)) {
        skipLogo = discoverImages(entries, config.name);
        if (config.menuOff) {
            chosen = entries.preselected;
        } else {
            remote.useScreen(&screen);
            MenuChoice choice = bootMenu(screen, remote, entries);
            chosen = choice.entry;
            skipLogo = skipLogo || choice.withoutLogo;
            if (chosen != 0 && !box::fileOpens(kGoPath)) {
                missingGoScreen(screen);
                chosen = 0;
            }
            remote.useScreen(nullptr);
        }
        if (chosen != 0) {
            imageFolderOf(entries, chosen, folder, sizeof folder);
            if (!isFolder(folder)) {
                chosen = 0;  // gone since the listing: the flash image starts
            } else if (!imageCanStart(folder)) {
                // Handed over, it would stop the flash firmware's start and then fail.
                incompleteImageScreen(screen, folder, entries.text[chosen]);
                chosen = 0;
            }
        }
        screen.release();
    }
    strcpy(config.name, chosen == 0 ? "FlashImage" : entries.text[chosen]);
    writeConfig(kConfigPath, config);
    if (chosen == 0)
        return 0;

    if (!config.logoOff && !skipLogo) {
        char logo[160];
        strcpy(logo, folder);
        strcat(logo, "/root/platform/kernel/bild");
        showLogo(logo, remote);
    }
    remote.close();
    if (!writeSwitchScript(kSwitchPath, folder, chosen < entries.firstHdd))
        return 0;
    ::system(shell::kSwitchRunnable);
    return 255;
}
