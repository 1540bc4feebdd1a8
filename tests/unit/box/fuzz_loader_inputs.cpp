// The loader's readers of outside data: its configuration file, a device listing, and a
// name drawn as text on a small screen (which must stay inside its memory).
#include "tkboot/canvas.h"
#include "tkboot/config.h"
#include "tkboot/discovery.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/tk-loader-fuzz-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        ::unlink(path);
        return 0;
    }
    tkboot::LoaderConfig config = tkboot::readConfig(path);
    if (strlen(config.version) >= tkboot::kConfigField || strlen(config.name) >= tkboot::kConfigField)
        abort();
    ::lseek(fd, 0, SEEK_SET);
    tkboot::EntryTable table;
    tkboot::addListedImages(table, fd, "/nonexistent-device/tkboot", config.name);
    ::close(fd);
    ::unlink(path);

    std::vector<uint8_t> screen(100 * 40 + 64, 0xAA);
    tkboot::Canvas c = tkboot::Canvas::over(screen.data(), 100 * 40, 100, 720, 576);
    std::string text(reinterpret_cast<const char*>(data), size);
    int height = size ? 1 + data[0] % 132 : 68;
    tkboot::drawText(c, size > 1 ? data[1] % 120 - 20 : 0, -10, height, text.c_str(), 2);
    for (size_t i = 100 * 40; i < screen.size(); ++i)
        if (screen[i] != 0xAA)
            abort();
    return 0;
}
