// What the loader needs of the receiver's screen, remote control and video output, and a
// clock for its waits. The receiver build makes the real requests (`linux` backend); the
// build for this machine serves the same paths as regular files (`sim` backend):
//   /dev/fb/0          the screen memory (its size is smem_len); next to it 0.mode (the
//                      mode as text: xres yres xres_virtual yres_virtual xoffset yoffset
//                      bits_per_pixel height width), 0.keep (present: the driver keeps its
//                      mode), 0.line_length (bytes per row, default xres) and 0.cmap (the
//                      colour map as loaded: red, green, blue, transparency, 256 big-endian
//                      16-bit values each)
//   /dev/dbox/rc0      a key script: lines "MS CODE..." (hex codes) delivered in one read
//                      once the clock reaches MS, or "MS snap NAME", which copies the screen
//                      memory to /dev/fb/0.NAME at that time; requests go to rc0.log
//   video devices      regular files; every open, request and write is traced to
//                      /etc/tksim/video.log
// The simulated clock is virtual: a wait advances it and returns at once.
#pragma once

#include <stdint.h>

namespace box::platform {

struct FbBitfield {
    uint32_t offset;
    uint32_t length;
    uint32_t msbRight;
};

// The variable screen information record of the frame buffer (160 bytes).
struct FbVarInfo {
    uint32_t xres, yres, xresVirtual, yresVirtual, xoffset, yoffset, bitsPerPixel, grayscale;
    FbBitfield red, green, blue, transp;
    uint32_t nonstd, activate, height, width, accelFlags, pixclock;
    uint32_t leftMargin, rightMargin, upperMargin, lowerMargin, hsyncLen, vsyncLen, sync, vmode;
    uint32_t reserved[6];
};
static_assert(sizeof(FbVarInfo) == 160);

struct FbFixInfo {
    uint32_t smemLen = 0;     // bytes of screen memory
    uint32_t lineLength = 0;  // bytes per screen row
};

struct FbColourMap {
    uint16_t red[256], green[256], blue[256], transp[256];
};

// /dev/fb/0 read-write; -1 on failure (errno set).
int fbOpen();
bool fbGetVar(int fd, FbVarInfo& info);
bool fbPutVar(int fd, const FbVarInfo& info);
bool fbGetFix(int fd, FbFixInfo& info);
bool fbPutColourMap(int fd, const FbColourMap& map);
// Shared read-write mapping of `length` bytes; null on failure.
uint8_t* fbMap(int fd, uint32_t length);
void fbUnmap(uint8_t* memory, uint32_t length);

// /dev/dbox/rc0 read-only and non-blocking, with request 0 given the value 1; -1 when it
// cannot be opened.
int remoteOpen();
// One non-blocking read of up to `n` bytes of 16-bit codes in the box's byte order;
// 0 or less when no code waits.
int32_t remoteRead(int fd, void* buffer, uint32_t n);

int videoOpen(const char* path, int flags);
// A request whose argument is the value itself, or the address of a 32-bit integer
// holding it; the request's result (negative: failed).
int videoRequestValue(int fd, uint32_t request, uint32_t value);
int videoRequestPointer(int fd, uint32_t request, int32_t value);
bool videoWrite(int fd, const void* data, uint32_t n);
void videoClose(int fd);

// Waits `ms` milliseconds (a select time-out on the receiver).
void waitMs(unsigned ms);

}  // namespace box::platform
