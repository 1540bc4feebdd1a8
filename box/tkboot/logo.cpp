#include "logo.h"

#include "remote.h"
#include "screen.h"

#include "../common/io.h"
#include "../platform/display.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tkboot {

namespace bp = box::platform;

namespace {

constexpr uint32_t kSaaRequest4 = 4, kSaaRequest5 = 5;
constexpr uint32_t kVideoSetup = 0x80046F25;
constexpr uint32_t kAvsRequest = 0x1001, kAvsFinal = 0x1009;
constexpr uint32_t kSelectSource = 0x80046F19, kClearBuffer = 0x20006F22, kPlay = 0x20006F16;
constexpr uint32_t kSetBlank = 0x80046F1A, kSetAutoflush = 0x80046F02;

void request(int fd, uint32_t req, uint32_t value, const char* failure)
{
    if (bp::videoRequestValue(fd, req, value) < 0)
        sayError(failure);
}

}  // namespace

void setUpVideo()
{
    int saa = bp::videoOpen("/dev/dbox/saa0", O_RDWR | O_NONBLOCK);
    if (saa < 0)
        sayError("SAA DEVICE: ");
    int video = bp::videoOpen("/dev/dvb/card0/video0", O_RDWR);
    if (video < 0)
        sayError("Fdv");
    // The video request lies between the two saa0 requests, so both devices stay open until all
    // three are made; one that did not open is skipped.
    if (saa >= 0)
        bp::videoRequestPointer(saa, kSaaRequest4, 1);
    if (video >= 0)
        bp::videoRequestValue(video, kVideoSetup, 0);
    if (saa >= 0)
        bp::videoRequestPointer(saa, kSaaRequest5, 1);
    if (video >= 0)
        bp::videoClose(video);
    if (saa >= 0)
        bp::videoClose(saa);
    int avs = bp::videoOpen("/dev/dbox/avs0", O_RDWR);
    if (avs < 0) {
        sayError("can't open avsfd");
        return;
    }
    for (int32_t i = 0; i < 8; ++i)
        bp::videoRequestPointer(avs, kAvsRequest, i);
    bp::videoRequestPointer(avs, kAvsFinal, 2);
    bp::videoClose(avs);
}

bool showLogo(const char* path, Remote& remote)
{
    // Only a regular file is read; opened without waiting, so that a FIFO or a device put
    // in its place between the two looks cannot hold the start up.
    struct stat st;
    if (::stat(path, &st) != 0) {
        sayError(path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        sayLine("Boot logo is no file\n");
        return false;
    }
    int fd = ::open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        sayError(path);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > 0x7FFFFF00) {
        sayError(path);
        ::close(fd);
        return false;
    }
    uint32_t size = static_cast<uint32_t>(st.st_size);
    char* picture = static_cast<char*>(malloc(size + 100));
    if (!picture) {
        sayLine("No memory for I-Frame\n");
        ::close(fd);
        return false;
    }
    // Read to the end; only what was read goes to the decoder.
    int32_t got = box::readFull(fd, picture, size);
    ::close(fd);
    if (got < 0)
        got = 0;
    int out = bp::videoOpen("/dev/video", O_WRONLY);
    if (out < 0) {
        sayError("DevVideo");
        free(picture);
        return false;
    }
    int video = bp::videoOpen("/dev/dvb/card0/video0", O_RDWR);
    if (video < 0) {
        sayError("Fdv");
        bp::videoClose(out);
        free(picture);
        return false;
    }
    request(video, kSelectSource, 1, "vSELECT_SOURCE");
    request(video, kClearBuffer, 0, "vCLEAR_BUFFER");
    request(video, kPlay, 0, "vVIDEO_PLAY");
    bp::videoWrite(out, picture, static_cast<uint32_t>(got));
    bp::videoWrite(out, picture, static_cast<uint32_t>(got));
    static const char zeros[128] = {};
    bp::videoWrite(out, zeros, sizeof zeros);
    request(out, kSetAutoflush, 0, "vSET_AUTOFLUSH 0");
    request(video, kSetBlank, 0, "vSET_BLANK");
    request(out, kSetAutoflush, 1, "vVIDEO_SET_AUTOFLUSH 1");
    remote.waitKey(750, kKeyNoLogo);
    free(picture);
    bp::videoClose(video);
    bp::videoClose(out);
    return true;
}

}  // namespace tkboot
