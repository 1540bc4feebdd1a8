// The video output: its set-up at the loader's start, and the boot logo of an image (an
// MPEG still picture fed to the decoder, shown until the boot-without-logo key or about
// 7.5 seconds).
#pragma once

namespace tkboot {

class Remote;

void setUpVideo();
// False when the logo cannot be shown; then there is no wait.
bool showLogo(const char* path, Remote& remote);

}  // namespace tkboot
