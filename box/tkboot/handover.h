// The hand-over to a chosen image: the image switch script /tmp/tkp, which the start hook
// line runs when the loader ends with status 255.
#pragma once

namespace tkboot {

// The script's text for an image folder (a listed name below a device's tkboot folder);
// every path in it stands in single quotes, a quote in it as '\''. Empty when it does not
// fit `capacity`.
void switchScript(char* out, int capacity, const char* folder, bool onStick);

// Writes the script to `path`; false when the file cannot be created or written.
bool writeSwitchScript(const char* path, const char* folder, bool onStick);

}  // namespace tkboot
