#pragma once
// The tools a receiver of the program's time has besides its shell (ash), and so the only
// commands the program may send it or put into its box scripts. The simulated receiver's
// /bin holds exactly these (sfdisk and mkfs.ext3 are stand-ins of its own).
#include <set>
#include <string>

namespace tk {

inline const std::set<std::string>& receiverTools()
{
    static const std::set<std::string> tools = {
        "mount", "umount", "dd",  "du",  "cp",    "mv",    "rm",        "mkdir",
        "chmod", "echo",   "grep", "ls", "uname", "killall", "chroot",  "lsmod",
        "rmmod", "wget",   "tar", "df",  "sfdisk", "mkfs.ext3", "cat",  "ps",
        "ifconfig", "free", "clear", "test", "["};
    return tools;
}

} // namespace tk
