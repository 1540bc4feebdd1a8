#include "handover.h"

#include "../common/io.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace tkboot {

namespace {

class Script {
public:
    Script(char* out, int capacity) : out_(out), capacity_(capacity) { out_[0] = 0; }
    Script& add(const char* text)
    {
        while (*text && len_ < capacity_ - 1)
            out_[len_++] = *text++;
        if (*text)
            overflow_ = true;
        out_[len_] = 0;
        return *this;
    }
    // The text inside single quotes: each quote closes them, stands escaped, reopens them.
    Script& addQuoted(const char* text)
    {
        char one[2] = {};
        for (; *text; ++text) {
            one[0] = *text;
            add(*text == '\'' ? "'\\''" : one);
        }
        return *this;
    }
    bool overflow() const { return overflow_; }

private:
    char* out_;
    int capacity_;
    int len_ = 0;
    bool overflow_ = false;
};

}  // namespace

void switchScript(char* out, int capacity, const char* folder, bool onStick)
{
    Script s(out, capacity);
    s.add("#!/bin/sh\n\n");
    s.add("cp /var/etc/tkboot.go '").addQuoted(folder).add("/go'\n");
    s.add("chmod 755 '").addQuoted(folder).add("/go'\n");
    s.add("killall -9 rcS\nkillall -9 init\nkillall -9 smbd\nkillall -9 nmbd\nkillall -9 inetd\n");
    if (onStick)
        s.add("umount /hdd\n");
    s.add("rm -f /tmp/tkp\n");
    s.add("chroot '").addQuoted(folder).add("' ../go\n");
    if (s.overflow())
        out[0] = 0;
}

bool writeSwitchScript(const char* path, const char* folder, bool onStick)
{
    char text[1024];
    switchScript(text, sizeof text, folder, onStick);
    if (!text[0])
        return false;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0)
        return false;
    bool ok = box::writeAll(fd, text, static_cast<uint32_t>(strlen(text)));
    ::close(fd);
    return ok;
}

}  // namespace tkboot
