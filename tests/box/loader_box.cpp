#include "loader_box.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace tkbox {

void fillImageFolder(const BoxRoot& box, const std::string& folder)
{
    box.write(folder + "/bin/busybox", "");
    fs::permissions(box.hostPath(folder + "/bin/busybox"), fs::perms(0755));
    fs::create_symlink("busybox", box.hostPath(folder + "/bin/sh"));
    box.write(folder + "/etc/init.d/rcS", "#!/bin/sh\n");
    fs::permissions(box.hostPath(folder + "/etc/init.d/rcS"), fs::perms(0755));
}

void prepareLoaderBox(BoxRoot& box, const LoaderSetup& setup)
{
    box.installShell();
    for (const char* applet : {"ls", "mount", "chmod", "uname", "[", "test"})
        fs::create_symlink("busybox", box.hostPath(std::string("/bin/") + applet));
    for (const char* device : {"/dev/dbox/saa0", "/dev/dbox/avs0", "/dev/dvb/card0/video0", "/dev/video"})
        box.write(device, "");
    box.makeFolder("/var/etc");
    box.makeFolder("/hdd");
    if (setup.goInstalled)
        box.write("/var/etc/tkboot.go", "#!/bin/sh\n");
    if (!setup.config.empty())
        box.write("/var/etc/tkboot.cfg", setup.config);
    if (setup.screen)
        box.write("/dev/fb/0", std::string(720 * 576, '\0'));
    box.write("/dev/dbox/rc0", setup.keys);
    for (const auto& name : setup.stickImages)
        fillImageFolder(box, "/mnt/usb/tkboot/" + name);
    for (const auto& name : setup.diskImages)
        fillImageFolder(box, "/hdd/tkboot/" + name);
}

}  // namespace tkbox
