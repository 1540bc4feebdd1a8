#pragma once
// Run-state fields shared by the box operations and the line parser.
//
// A feature sets the field of the box program it starts, starts it and then
// polls the field while the waits pump events; the line parser moves the field
// on from the program's output lines. Every operation leaves the fields it set
// idle again on every exit.

#include <cstdint>
#include <string>

namespace tk {

struct RunState {
    // Command channel and login dialogue.
    bool PromptSeen = false;   // the last interpreted line contained "TK>"
    // Lines with "TK>" interpreted, counted on (never reset); the prompt right after the
    // shell's report of a stopped job ("[1]+  Stopped  /tmp/er") does not count: that job
    // has not ended and may go on.
    uint32_t PromptCount = 0;
    bool JobStoppedLine = false; // the last line was the shell's report of a stopped job
    bool LoggingIn = false;    // the login dialogue runs
    bool LoggedIn = false;     // the login succeeded
    int32_t LoginStep = 0;     // 1 "login", 2 "Password", 3 any line, 4 result
    bool FtpConnected = false; // the FTP connection is up

    // Answers to the partitioning and formatting tools.
    int32_t MkfsConfirm = 0;   // > 0 while mkfs.ext3 runs
    int32_t SfdiskStep = 0;    // 1..4 "partN :", 5 "[ynq]", 6+ prompt only, 0 idle

    // Box programs.
    int32_t BackupState = 0;   // bk: 1 jffs2, 2 root, 3 done, -1 error
    int32_t RestoreState = 0;  // re: 1 RejX, 2 RejW, 3 RecX, 4 RecW, 5 done, -1 error
    std::string RestoreErrorLine; // re's line that set RestoreState to -1
    bool FlashRunning = false; // er lines are followed
    int32_t FlashPercent = 0;  // last erase or write percentage of er
    // The ends of er's two phases, kept apart from FlashPercent so that an erase end and the
    // first write line parsed in one pass are both seen: the erase ends with "Er 100" or any
    // "Wr " line, the write with a finish line ("FINISHED OK") or the reboot line.
    bool FlashEraseEnded = false;
    bool FlashWriteEnded = false;
    std::string FlashErrorLine; // er's first fatal "***" line (not a verify error or an erase failure)
    int32_t VerifyErrors = 0;  // verify-error lines seen (er and re)
    uint8_t InstallPhase = 0;  // un: 1 awaits CPY, 2 UNC, 3 DONE, 0 finished
    int8_t InstallCode = 0;    // 1 CPY, 2 UNC, 127 NOINI, -1 ERR
    int32_t InstallProgress = 0;
    int32_t TarPhase = 0;      // 1 tar runs, 2 its archive is transferred, 0 idle
    int32_t TarLinesSeen = 0;
    int32_t TarLinesExpected = 0;

    // Transfers and keep-alive.
    int32_t ExpectedBytes = 0;     // size of the monitored FTP transfer
    bool ShowTransfer = false;     // the running FTP transfer is monitored
    int32_t KeepAliveTicks = 0;    // progress events since the last FTP NOOP
    int32_t LastZipProgress = -1;  // last archive percentage shown, -1 none
};

} // namespace tk
