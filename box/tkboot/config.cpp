/*
 * Turns the four-line loader configuration into a LoaderConfig and back. readConfig starts from
 * empty lines, so a file that cannot be opened fails the version test just as an unknown version
 * does, and both end in the same defaults.
 */
#include "config.h"

#include "../common/io.h"
#include "../common/lines.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace tkboot {

namespace {

void copyText(char* to, const char* from)
{
    int n = 0;
    for (; from[n] && n < kConfigField - 1; ++n)
        to[n] = from[n];
    to[n] = 0;
}

}  // namespace

LoaderConfig readConfig(const char* path)
{
    LoaderConfig c;
    char lines[4][kConfigField] = {};
    int fd = ::open(path, O_RDONLY);
    if (fd >= 0) {
        box::LineReader reader(fd);
        for (auto& line : lines) {
            reader.next(line, kConfigField - 1);
            box::cutControlChars(line);
        }
        ::close(fd);
    }
    copyText(c.version, lines[0]);
    copyText(c.name, lines[1]);
    // Only an exact "no" switches something off; an empty or different line leaves it on.
    c.menuOff = strcmp(lines[2], "no") == 0;
    c.logoOff = strcmp(lines[3], "no") == 0;
    if (strcmp(c.version, "1.0") != 0) {
        c.menuOff = c.logoOff = false;
        copyText(c.name, "FlashImage");
        copyText(c.version, "1.0");
    }
    return c;
}

bool writeConfig(const char* path, const LoaderConfig& config)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const char* lines[] = {config.version, config.name, config.menuOff ? "no" : "yes", config.logoOff ? "no" : "yes"};
    bool ok = true;
    // The writes stand before `ok`, so after a failed line the later ones are still tried while
    // the result stays false.
    for (const char* line : lines)
        ok = box::writeAll(fd, line, static_cast<uint32_t>(strlen(line))) && box::writeAll(fd, "\n", 1) && ok;
    ::close(fd);
    return ok;
}

}  // namespace tkboot
