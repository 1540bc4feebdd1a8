// rb: restarts the box through its front panel. Called as /tmp/rb, no arguments.
// Status 0 when the panel took the request, 1 when /dev/dbox/fp0 cannot be opened
// ("failed open .."), 2 when the request fails ("FP_IOCTL_REBOOT sucks.").
#include "../common/io.h"
#include "../platform/device.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

void say(const char* line)
{
    unsigned n = 0;
    while (line[n])
        ++n;
    box::writeAll(1, line, n);
}

}  // namespace

int main()
{
    int fd = ::open("/dev/dbox/fp0", O_RDWR);
    if (fd < 0) {
        say("failed open ..\n");
        return 1;
    }
    if (box::platform::frontPanelRequest(fd, box::platform::kFrontPanelReboot) < 0) {
        say("FP_IOCTL_REBOOT sucks.\n");
        ::close(fd);
        return 2;
    }
    ::close(fd);
    return 0;
}
