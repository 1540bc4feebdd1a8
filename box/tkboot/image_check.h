// Whether an image folder can be started: the switch script runs go in it with chroot, go
// needs the image's shell and starts the image's own start script.
#pragma once

namespace tkboot {

// The image's /bin/sh and /etc/init.d/rcS are files that can run, found as they will be
// once the folder is the root: symbolic links, absolute ones too, resolve inside it.
bool imageCanStart(const char* folder);

// Whether `path` (absolute, inside the image) names a regular file with an execute bit,
// seen from inside the image folder `root`. Paths longer than the loader's buffers, and
// more than 16 symbolic links on the way, count as no file.
bool imageHasProgram(const char* root, const char* path);

}  // namespace tkboot
