/*
 * Turns the remote's codes into one-byte keys and hands them to a waiting caller. poll() notes
 * each result in lastPoll_ and passes real keys on in delivered_, which waitKey() clears first and
 * then watches. A pause runs inside poll(): pauseScreen() polls again itself, and paused_ keeps
 * those inner polls from opening a second pause.
 */
#include "remote.h"

#include "screen.h"

#include "../platform/display.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace tkboot {

namespace bp = box::platform;

const uint8_t kDissolveOrder[64] = {
    0, 2, 11, 23, 5, 31, 33, 29, 14, 53, 59, 36, 35, 3, 49, 1, 16, 19, 56, 34, 58, 32,
    51, 12, 4, 52, 63, 7, 57, 50, 6, 24, 43, 48, 39, 8, 20, 44, 27, 42, 10, 55, 61, 21,
    17, 37, 47, 25, 54, 28, 18, 46, 60, 9, 30, 38, 62, 26, 15, 13, 41, 22, 40, 45};

uint8_t keyOfCode(uint16_t code)
{
    // Codes with another high byte keep just their low six bits, so 0x1234 becomes key 0x34.
    if ((code >> 8) != 0x5C)
        return static_cast<uint8_t>(code & 0x3F);
    switch (code & 0xFF) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04:
    case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
        return static_cast<uint8_t>(code & 0xFF);
    case 0x0C: return 0x10;
    case 0x0E: return kKeyUp;
    case 0x0F: return kKeyDown;
    case 0x16: return 0x15;
    case 0x17: return 0x16;
    case 0x20: return kKeySwallowed;
    case 0x27: return 0x18;
    case 0x28: return kKeyPause;
    case 0x2D: return 0x13;
    case 0x2E: return 0x0A;
    case 0x2F: return 0x0B;
    case 0x30: return kKeyOk;
    case 0x3B: return 0x14;
    case 0x52: return 0x12;
    case 0x53: return 0x53;
    case 0x54: return 0x54;
    case 0x55: return kKeyNoLogo;
    case 0x82: return 0x17;
    default: return kKeyNoCode;
    }
}

uint8_t keyOfRead(const uint8_t* bytes, int32_t n)
{
    if (n < 2)
        return kKeyNoCode;
    // With n = 5, 5 / 2 - 1 = 1 picks bytes 2 and 3; the odd last byte is ignored.
    uint16_t code;
    memcpy(&code, bytes + (n / 2 - 1) * 2, 2);  // the box's own byte order
    return keyOfCode(code);
}

void dissolveSteps(const Canvas& c, unsigned from, unsigned to, const uint8_t* saved)
{
    for (unsigned step = from; step < to && step < 64; ++step) {
        // Step 2 holds 11, so it sets the pixel at column 1, row 3 of every block.
        int dx = kDissolveOrder[step] / 8, dy = kDissolveOrder[step] % 8;
        for (int by = 0; by < c.height; by += 8)
            for (int bx = 0; bx < c.width; bx += 8) {
                int x = bx + dx, y = by + dy;
                // Blocks at the right and bottom edges are cut off when the size is no multiple of
                // 8.
                if (!c.contains(x, y))
                    continue;
                uint32_t offset = static_cast<uint32_t>(y) * c.lineLength + static_cast<uint32_t>(x);
                c.memory[offset] = saved ? saved[offset] : 0;
            }
    }
}

void Remote::open()
{
    fd_ = bp::remoteOpen();
    uint8_t waiting[32];  // codes from before the start are dropped
    if (fd_ >= 0)
        bp::remoteRead(fd_, waiting, sizeof waiting);
}

void Remote::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void Remote::poll()
{
    uint8_t buf[32];
    int32_t n = fd_ >= 0 ? bp::remoteRead(fd_, buf, sizeof buf) : -1;
    lastPoll_ = keyOfRead(buf, n);
    // delivered_ stays as it was, so an empty poll does not wipe out a key.
    if (lastPoll_ == kKeyNoCode)
        return;
    // During a pause even the pause key ends here; pauseScreen() recognises it by lastPoll_.
    if (paused_) {
        delivered_ = lastPoll_;
        return;
    }
    if (lastPoll_ == kKeyPause) {
        // Without a screen there is nothing to hide: the key is dropped.
        if (screen_ && screen_->active())
            pauseScreen();
        return;
    }
    if (lastPoll_ == kKeySwallowed)
        return;
    delivered_ = lastPoll_;
}

uint8_t Remote::waitKey(int n, uint8_t wanted)
{
    delivered_ = kKeyNone;
    for (int pass = 0; pass <= n; ++pass) {
        if (delivered_ != kKeyNone)
            return delivered_;
        bp::waitMs(10);
        poll();
        // A pause leaves kKeyNoCode in delivered_. A wait for one particular key discards that and
        // goes on, while a wait for any key returns it.
        if (wanted != 0 && delivered_ != wanted)
            delivered_ = kKeyNone;
    }
    // The last poll comes after the loop's last check, so its key is picked up here; with n = 0
    // this is the only place.
    return delivered_ != kKeyNone ? delivered_ : kKeyTimeout;
}

void Remote::pauseScreen()
{
    paused_ = true;
    const Canvas& c = screen_->canvas();
    uint8_t* saved = static_cast<uint8_t*>(malloc(screen_->memorySize()));
    // Without memory for the copy the picture stays visible, but the pause still runs.
    if (saved) {
        memcpy(saved, c.memory, screen_->memorySize());
        dissolveSteps(c, 0, 64, nullptr);
    }
    // Empties the queue first, so that pause codes still waiting do not end the pause at once.
    do
        poll();
    while (lastPoll_ != kKeyNoCode);
    delivered_ = kKeyNoCode;
    do {
        bp::waitMs(100);
        poll();
    } while (lastPoll_ != kKeyPause);
    if (saved) {
        dissolveSteps(c, 0, 64, saved);
        free(saved);
    }
    do
        poll();
    while (lastPoll_ != kKeyNoCode);
    // Differs from kKeyNone, so a wait for any key ends after the pause.
    delivered_ = kKeyNoCode;
    paused_ = false;
}

}  // namespace tkboot
