// The reader as a whole process, for the benchmark to time next to unzip:
//   archive_extract ARCHIVE FOLDER
// Exit status 0 when every entry came out clean, 1 otherwise.
#include <cstdio>

#include "archive/tunzip.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE FOLDER\n", argv[0]);
        return 2;
    }
    tk::archive::TUnZip unzip;
    unzip.SetArcName(argv[1]);
    unzip.SetExtrPath(argv[2]);
    unzip.OnError = [](tk::archive::TZipBase&, const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
    };
    return unzip.Extract() && !unzip.HadProblems() ? 0 : 1;
}
