// The end of a flash program that has rewritten the root partition: the reboot line, then
// the rebooter, started directly and never through /bin/sh, which lives on the partition
// just written.
#pragma once

namespace box {

// Prints the reboot line, runs /tmp/rb and then /var/tmp/rb (whatever the first one did),
// each waited for. Returns when both have ended or could not be started.
void rebootBox();

}  // namespace box
