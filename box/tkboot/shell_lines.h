// The shell lines the loader runs through system(), in the order it runs them: the kernel
// release, each device mounted and its image folders listed, the replies cleared, the switch
// script made runnable.
#pragma once

namespace tkboot::shell {

constexpr char kRelease[] = "uname -r > /tmp/rcf";
constexpr char kStickMount[] = "mount /dev/scsi/host0/bus0/target0/lun0/disc /mnt/usb || "
                               "mount /dev/scsi/host0/bus0/target0/lun0/part1 /mnt/usb";
constexpr char kStickList[] = "[ -d /mnt/usb/tkboot ] && ls -1 /mnt/usb/tkboot > /tmp/rc0";
constexpr char kDiskMount[] = "mount /dev/ide/host0/bus0/target0/lun0/part1 /hdd || "
                              "mount /dev/ide/host0/bus0/target0/lun0/disc /hdd";
constexpr char kDiskList[] = "[ -d /hdd/tkboot ] && ls -1 /hdd/tkboot > /tmp/rc1";
constexpr char kClearReplies[] = "rm -f /tmp/rc*";
constexpr char kSwitchRunnable[] = "chmod 755 /tmp/tkp";

constexpr const char* kAll[] = {kRelease, kStickMount, kStickList, kDiskMount,
                                kDiskList, kClearReplies, kSwitchRunnable};

}  // namespace tkboot::shell
