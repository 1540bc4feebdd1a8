// framebuffer_png DUMP COLOURMAP OUT.png [WIDTH HEIGHT [LINE_LENGTH]]: a picture of a
// screen of the simulated box (/dev/fb/0 and /dev/fb/0.cmap), 720 x 576 by default.
#include "framebuffer_png.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DUMP COLOURMAP OUT.png [WIDTH HEIGHT [LINE_LENGTH]]\n", argv[0]);
        return 2;
    }
    int width = argc > 4 ? std::atoi(argv[4]) : 720;
    int height = argc > 5 ? std::atoi(argv[5]) : 576;
    int lineLength = argc > 6 ? std::atoi(argv[6]) : width;
    if (!tktools::framebufferToPng(readFile(argv[1]), readFile(argv[2]), width, height, lineLength, argv[3])) {
        std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
