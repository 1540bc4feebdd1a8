// The remote control: codes to keys, polling, waiting for a key, and the pause screen,
// which a poll opens on the pause key while the screen is up.
#pragma once

#include <stdint.h>

namespace tkboot {

class Screen;
struct Canvas;

constexpr uint8_t kKeyNone = 0xFF;     // nothing delivered since the wait began
constexpr uint8_t kKeyNoCode = 0xEE;   // no key: no code read, or a code without a key
constexpr uint8_t kKeyTimeout = 0xFE;  // a wait that ran out

constexpr uint8_t kKeyUp = 0x0C;
constexpr uint8_t kKeyDown = 0x0D;
constexpr uint8_t kKeyOk = 0x0E;
constexpr uint8_t kKeyPause = 0x0F;
constexpr uint8_t kKeyNoLogo = 0x11;
constexpr uint8_t kKeySwallowed = 0x1F;

// The key of one 16-bit code.
uint8_t keyOfCode(uint16_t code);
// The key of what one read delivered: its last whole code; kKeyNoCode below 2 bytes.
uint8_t keyOfRead(const uint8_t* bytes, int32_t n);

// Offsets (n div 8, n mod 8) within each 8 x 8 block, in the order the pause screen
// dissolves and restores them.
extern const uint8_t kDissolveOrder[64];

class Remote {
public:
    void open();
    void close();
    // The screen the pause may dissolve; null while no screen is up.
    void useScreen(Screen* screen) { screen_ = screen; }

    void poll();
    // A key, kKeyNoCode after a pause, or kKeyTimeout after n + 1 polls 10 ms apart
    // without one; `wanted` 0 takes any key, otherwise only that key ends the wait.
    uint8_t waitKey(int n, uint8_t wanted);

    uint8_t lastPollKey() const { return lastPoll_; }

private:
    void pauseScreen();

    int fd_ = -1;
    uint8_t delivered_ = kKeyNone;
    uint8_t lastPoll_ = kKeyNoCode;
    bool paused_ = false;
    Screen* screen_ = nullptr;
};

// Steps [from, to) of the dissolve: each step sets one offset of every block to the
// pixel of `saved` (or to colour 0 when `saved` is null).
void dissolveSteps(const Canvas& c, unsigned from, unsigned to, const uint8_t* saved);

}  // namespace tkboot
