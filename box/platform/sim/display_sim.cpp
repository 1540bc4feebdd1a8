// The simulated receiver's screen, remote control and video devices (paths and files:
// see display.h). The clock is virtual, so a six-second time-out runs at once.
#include "../display.h"

#include "../../common/io.h"
#include "../../common/text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace box::platform {

namespace {

// The virtual clock. Only waitMs advances it, and remoteRead compares script times with it, so a
// caller that polls without waiting never reaches a later key.
uint64_t g_nowMs = 0;
// The current mapping, set by fbMap and cleared by fbUnmap, from which snapScreen copies.
uint8_t* g_screen = nullptr;
uint32_t g_screenLength = 0;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Parses a decimal (or, with `hex`, hexadecimal) number at p; false when none stands there.
bool parseNumber(const char*& p, uint64_t& value, bool hex = false)
{
    // Newlines are not skipped, so a number is never taken from the next line; the code loop in
    // remoteRead relies on this to stop at the end of its line.
    while (*p == ' ' || *p == '\t')
        ++p;
    bool any = false;
    value = 0;
    for (;; ++p) {
        unsigned d;
        if (*p >= '0' && *p <= '9')
            d = static_cast<unsigned>(*p - '0');
        else if (hex && *p >= 'a' && *p <= 'f')
            d = static_cast<unsigned>(*p - 'a' + 10);
        else if (hex && *p >= 'A' && *p <= 'F')
            d = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + d;
        // Checked after each digit, so value is at most 32 bits wide before the next
        // multiplication and cannot overflow its 64 bits.
        if (value > 0xFFFFFFFFu)
            return false;
        any = true;
    }
    return any;
}

// Reads a small file whole into `buf` (NUL-terminated); false when it cannot be read.
bool readSmallFile(const char* path, char* buf, uint32_t capacity)
{
    int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return false;
    // One byte is held back for the NUL. A longer file is cut without notice, and an empty one
    // succeeds as an empty string.
    int32_t n = readFull(fd, buf, capacity - 1);
    ::close(fd);
    if (n < 0)
        return false;
    buf[n] = 0;
    return true;
}

bool writeFile(const char* path, const void* data, uint32_t n)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data, n);
    ::close(fd);
    return ok;
}

// Failures are ignored, so logging does not change the result of the simulated request.
void appendLine(const char* path, const Text& line)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    writeAll(fd, line.data(), line.size());
    ::close(fd);
}

Text& addHex(Text& t, uint32_t v)
{
    t.add("0x");
    char digits[8];
    unsigned n = 0;
    // Eight digits hold any 32-bit value. They are produced lowest first and added in reverse; the
    // test at the end makes 0 come out as "0x0".
    do {
        digits[n++] = "0123456789abcdef"[v % 16];
        v /= 16;
    } while (v);
    while (n)
        t.add(digits[--n]);
    return t;
}

}  // namespace

// ---- frame buffer

int fbOpen() { return ::open("/dev/fb/0", O_RDWR); }

bool fbGetVar(int, FbVarInfo& info)
{
    char text[256] = "720 576 720 576 0 0 8 0 0";
    struct stat st;
    // A missing mode file leaves the default text in place; one that exists but cannot be read
    // fails the request.
    if (::stat("/dev/fb/0.mode", &st) == 0 && !readSmallFile("/dev/fb/0.mode", text, sizeof text))
        return false;
    uint32_t v[9];
    const char* p = text;
    // All nine numbers must stand on one line, since parseNumber does not cross a newline.
    // Otherwise the call fails with info untouched.
    for (uint32_t& f : v) {
        uint64_t n;
        if (!parseNumber(p, n))
            return false;
        f = static_cast<uint32_t>(n);
    }
    // Clears the fields the mode file does not carry, such as the colour bit fields.
    info = FbVarInfo{};
    info.xres = v[0];
    info.yres = v[1];
    info.xresVirtual = v[2];
    info.yresVirtual = v[3];
    info.xoffset = v[4];
    info.yoffset = v[5];
    info.bitsPerPixel = v[6];
    info.height = v[7];
    info.width = v[8];
    return true;
}

bool fbPutVar(int, const FbVarInfo& info)
{
    struct stat st;
    if (::stat("/dev/fb/0.keep", &st) == 0)
        return true;  // this driver keeps its mode
    // The same order in which fbGetVar reads them back. Nine numbers of up to ten digits, each
    // with a separator, take at most 99 characters and so fit in a Text.
    const uint32_t v[] = {info.xres, info.yres, info.xresVirtual, info.yresVirtual, info.xoffset,
                          info.yoffset, info.bitsPerPixel, info.height, info.width};
    Text line;
    for (unsigned i = 0; i < 9; ++i)
        line.addNumber(v[i]).add(i < 8 ? ' ' : '\n');
    return writeFile("/dev/fb/0.mode", line.data(), line.size());
}

bool fbGetFix(int fd, FbFixInfo& info)
{
    struct stat st;
    FbVarInfo mode;
    if (::fstat(fd, &st) != 0 || st.st_size > 0x7FFFFFFF || !fbGetVar(fd, mode))
        return false;
    info.smemLen = static_cast<uint32_t>(st.st_size);
    info.lineLength = mode.xres;
    char text[32];
    // Without this file, or when it does not start with a number, the row length stays at xres.
    if (readSmallFile("/dev/fb/0.line_length", text, sizeof text)) {
        const char* p = text;
        uint64_t n;
        if (parseNumber(p, n))
            info.lineLength = static_cast<uint32_t>(n);
    }
    return true;
}

bool fbPutColourMap(int, const FbColourMap& map)
{
    static uint8_t raw[2048];
    const uint16_t* parts[] = {map.red, map.green, map.blue, map.transp};
    unsigned at = 0;
    for (const uint16_t* part : parts)
        for (unsigned i = 0; i < 256; ++i) {
            // High byte first whatever the host's byte order: 0x1234 is stored as 0x12, 0x34. Four
            // tables of 256 two-byte values fill the 2048 bytes exactly.
            raw[at++] = static_cast<uint8_t>(part[i] >> 8);
            raw[at++] = static_cast<uint8_t>(part[i]);
        }
    return writeFile("/dev/fb/0.cmap", raw, sizeof raw);
}

uint8_t* fbMap(int fd, uint32_t length)
{
    struct stat st;
    // mmap itself would accept a length beyond the end of the file, but touching pages wholly past
    // that end raises SIGBUS.
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < length)
        return nullptr;  // a real driver maps no more than its memory either
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    g_screen = static_cast<uint8_t*>(p);
    g_screenLength = length;
    return g_screen;
}

void fbUnmap(uint8_t* memory, uint32_t length)
{
    ::munmap(memory, length);
    // Only the mapping made last is remembered; releasing an older one leaves it available for
    // snapshots.
    if (memory == g_screen) {
        g_screen = nullptr;
        g_screenLength = 0;
    }
}

// ---- remote control

namespace {

char g_script[16384];
const char* g_next = nullptr;  // the first line not yet delivered

void skipLine(const char*& p)
{
    while (*p && *p != '\n')
        ++p;
    if (*p == '\n')
        ++p;
}

void snapScreen(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    Text path;
    path.add("/dev/fb/0.");
    for (; *p && !isSpace(*p); ++p)
        path.add(*p);
    // With no screen mapped, the snapshot is skipped and no file appears.
    if (g_screen)
        writeFile(path.data(), g_screen, g_screenLength);
}

}  // namespace

int remoteOpen()
{
    int fd = ::open("/dev/dbox/rc0", O_RDONLY);
    if (fd < 0)
        return -1;
    if (!readSmallFile("/dev/dbox/rc0", g_script, sizeof g_script))
        g_script[0] = 0;
    // Each open restarts the script but not the clock, so lines whose time has already passed are
    // due at once.
    g_next = g_script;
    Text line;
    line.add("request 0 1\n");
    appendLine("/dev/dbox/rc0.log", line);
    return fd;
}

int32_t remoteRead(int fd, void* buffer, uint32_t n)
{
    // g_next stays null until remoteOpen has succeeded once.
    if (fd < 0 || !g_next)
        return -1;
    // Each pass either returns or moves g_next past one line. Comments, lines without a leading
    // time and snapshots are used up here, so one call can take several snapshots before it
    // delivers keys.
    while (*g_next) {
        const char* p = g_next;
        // Newlines count as space here, so blank lines vanish.
        while (isSpace(*p))
            ++p;
        if (*p == '#') {
            skipLine(p);
            g_next = p;
            continue;
        }
        uint64_t at;
        if (!parseNumber(p, at)) {
            skipLine(p);
            g_next = p;
            continue;
        }
        // g_next has not moved, so the line is tried again on the next call. Lines are taken in
        // file order: one with a later time holds back those below it, even if they are due.
        if (at > g_nowMs)
            return -1;  // nothing waits yet
        while (*p == ' ' || *p == '\t')
            ++p;
        if (p[0] == 's' && p[1] == 'n' && p[2] == 'a' && p[3] == 'p') {
            snapScreen(p + 4);
            skipLine(p);
            g_next = p;
            continue;
        }
        uint8_t* out = static_cast<uint8_t*>(buffer);
        uint32_t got = 0;
        uint64_t code;
        // Codes that do not fit are lost with the rest of the line: with n = 4, "100 1a 1b 1c"
        // delivers 1a and 1b and returns 4. A line with a time but no codes returns 0.
        while (got + 2 <= n && parseNumber(p, code, true)) {
            uint16_t c = static_cast<uint16_t>(code);
            __builtin_memcpy(out + got, &c, 2);  // the box's own byte order
            got += 2;
        }
        skipLine(p);
        g_next = p;
        return static_cast<int32_t>(got);
    }
    return -1;
}

// ---- video devices

namespace {

// An fd of -1 marks a free slot.
struct OpenDevice {
    int fd = -1;
    char path[48] = {};
};
OpenDevice g_devices[8];

const char* pathOf(int fd)
{
    // The fd >= 0 test keeps the -1 of a failed open from matching a free slot.
    for (const OpenDevice& d : g_devices)
        if (d.fd == fd && fd >= 0)
            return d.path;
    return "?";
}

void trace(const Text& line) { appendLine("/etc/tksim/video.log", line); }

}  // namespace

int videoOpen(const char* path, int flags)
{
    int fd = ::open(path, flags);
    Text line;
    line.add("open ").add(path).add(fd < 0 ? " failed\n" : "\n");
    trace(line);
    // Remembers the path for later trace lines. With all eight slots taken the device still opens,
    // but its requests are traced under "?".
    if (fd >= 0)
        for (OpenDevice& d : g_devices)
            if (d.fd < 0) {
                d.fd = fd;
                unsigned i = 0;
                // Paths are cut to 47 characters to leave room for the NUL.
                for (; path[i] && i + 1 < sizeof d.path; ++i)
                    d.path[i] = path[i];
                d.path[i] = 0;
                break;
            }
    return fd;
}

namespace {

// "request PATH 0xNUMBER VALUE", the value written as `mark` + number.
int traceRequest(int fd, uint32_t request, const char* mark, int64_t value)
{
    Text line;
    line.add("request ").add(pathOf(fd)).add(' ');
    addHex(line, request).add(' ').add(mark).addNumber(value).add('\n');
    trace(line);
    return 0;
}

}  // namespace

// Nothing reaches the file: a request is only traced and reported as successful, even on a bad
// descriptor. The "&" of the pointer form tells the two apart in the log.
int videoRequestValue(int fd, uint32_t request, uint32_t value) { return traceRequest(fd, request, "", value); }

int videoRequestPointer(int fd, uint32_t request, int32_t value) { return traceRequest(fd, request, "&", value); }

bool videoWrite(int fd, const void* data, uint32_t n)
{
    Text line;
    line.add("write ").add(pathOf(fd)).add(' ').addNumber(n).add('\n');
    // Traced before writing, so the log shows the attempt even when the write fails.
    trace(line);
    return writeAll(fd, data, n);
}

void videoClose(int fd)
{
    Text line;
    // The path has to be looked up before the loop below frees the slot; afterwards it would read
    // "?".
    line.add("close ").add(pathOf(fd)).add('\n');
    trace(line);
    for (OpenDevice& d : g_devices)
        if (d.fd == fd)
            d.fd = -1;
    ::close(fd);
}

// ---- clock

void waitMs(unsigned ms) { g_nowMs += ms; }

}  // namespace box::platform
