// A box root for the loader: a shell (busybox) for its commands, the screen as a pixel
// file, the video devices as files, the installed start script, image folders on the
// stick and the hard disk (each with the shell and the start script an image brings),
// and a key script for the remote control.
#pragma once

#include "box_root.h"

#include <string>
#include <vector>

namespace tkbox {

struct LoaderSetup {
    std::vector<std::string> stickImages;
    std::vector<std::string> diskImages;
    std::string config;          // tkboot.cfg; empty: no file
    std::string keys;            // the key script of /dev/dbox/rc0
    bool screen = true;          // /dev/fb/0 present, 720 x 576
    bool goInstalled = true;     // /var/etc/tkboot.go present
};

void prepareLoaderBox(BoxRoot& box, const LoaderSetup& setup);

// What an unpacked image holds for its start: bin/busybox, bin/sh linked to it and the
// start script etc/init.d/rcS, in the image folder `folder` of the box.
void fillImageFolder(const BoxRoot& box, const std::string& folder);

}  // namespace tkbox
