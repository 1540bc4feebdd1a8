// A simulated receiver for tests: real telnet, FTP and web servers on a loopback address of
// its own, a busybox shell in a chroot, the flash devices as files. Needs root.
//
//   TK_REQUIRE_FAKEBOX();                       // skips the test when boxes cannot run here
//   auto box = tk::FakeBox::up();               // or up(options)
//   box->address();                             // "127.0.0.N", ports 23, 21, 80
//   box->run("ls /tmp");                        // a shell command inside the box, as root
//
// The box goes down when the object is destroyed, and by itself when the test process dies.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tk {

// One request the box's web interface received.
struct WebRequest {
    bool refused = false;  // wrong or missing credentials: answered 401
    std::string path;      // "/cgi-bin/admin"
    std::string query;     // URL-decoded: "timeout=360&caption=Tunerkeeper Ovix&body=..."
    std::string rawQuery;  // as sent
    std::string user;      // the authenticated user, "-" when refused
};

struct RunResult {
    int status = -1;       // exit status of the command, -1 when it did not end normally
    std::string output;    // its standard output
    std::string errors;    // its standard error
};

// What the box's /tmp held after one change: the sorted names in it.
struct TmpSnapshot {
    std::chrono::steady_clock::time_point at;
    std::vector<std::string> names;
};

class TmpWatcher;

class FakeBox {
public:
    // How the client receives the telnet stream; every mode but None passes it through a proxy
    // (Pass: unchanged), which can cut the connection behind a line (/etc/tksim/telnet_cut).
    enum class Rechunk { None, Pass, Split, Join, Bytes };

    struct Options {
        std::string user = "root";
        std::string password = "quilpane";
        std::string webPassword;         // not empty: the web interface's password instead
        bool refuseLogin = false;        // telnet answers "Login incorrect" to every login
        bool noPasswordPrompt = false;   // telnet logs in right after the user name
        Rechunk rechunk = Rechunk::None; // how the client receives the telnet stream
        int ftpIdleSeconds = 0;          // > 0: idle FTP control connections are closed
        int reloadDelaySeconds = 0;      // the web reload requests answer that late
        int blockDelayMs = 0;            // > 0: slow box, flash access sleeps per erase block
        std::string eraseSize;           // erase block size the flash reports ("0x10000")
        long jffsSize = 0;               // > 0: bytes of the jffs2 partition /dev/mtd/1 (else 0x1C0000)
        long rootSize = 0;               // > 0: bytes of the root partition /dev/mtd/0 (else 0x600000)
        std::string tmpSize;             // size of /tmp (tmpfs size syntax), default 32m
        bool fullTmp = false;            // /tmp is full
        // Storage: a USB stick at /mnt/usb and a hard disk at /hdd, each an ext3 image on a loop
        // device with that many Kbytes available; -1: the box has none.
        long usbFreeKb = -1;
        long hddFreeKb = -1;
        std::vector<std::string> usbImages; // image folders /mnt/usb/tkboot/NAME (with imagename)
        std::vector<std::string> hddImages; // image folders /hdd/tkboot/NAME
        std::string runningImage;        // the box runs this multiboot image (/imagename); empty: flash
    };

    // Brings a box up on a free 127.0.0.N. Throws std::runtime_error when it cannot.
    static std::unique_ptr<FakeBox> up(const Options& options);
    static std::unique_ptr<FakeBox> up() { return up(Options{}); }

    // A free 127.0.0.N held for this process while the reservation lives, for a box that
    // something else brings up and down (a script under test). Throws when none is free.
    class Reservation {
    public:
        Reservation(std::string address, int lockFd) : address_(std::move(address)), lockFd_(lockFd) {}
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        const std::string& address() const { return address_; }

    private:
        std::string address_;
        int lockFd_;
    };
    static std::unique_ptr<Reservation> reserveAddress();

    // Why boxes cannot run on this machine (not root, tools missing); empty when they can.
    static std::string unavailableReason();

    // Brings the box down now: ends everything it started and waits until it is gone (its
    // processes, mounts, loop devices, state folder). Throws std::runtime_error naming what is
    // left. The address stays taken until the object is destroyed, which brings it down too.
    void down();
    ~FakeBox();
    FakeBox(const FakeBox&) = delete;
    FakeBox& operator=(const FakeBox&) = delete;

    // A tool of this machine's full busybox inside the box, for what a test does there beyond
    // the receiver's tools: simulationTool("sleep") is "/usr/lib/tksim/busybox sleep".
    static std::string simulationTool(const std::string& applet) { return "/usr/lib/tksim/busybox " + applet; }

    const std::string& address() const { return address_; }
    const Options& options() const { return options_; }

    // The box root as the box sees it (its /tmp and /var included), as a path on this machine.
    std::filesystem::path root() const;
    // Host path of one box path: path("/tmp/jimg").
    std::filesystem::path path(const std::string& boxPath) const;

    // Runs a shell command inside the box as root (cwd /root), in the box's own shell with
    // only the receiver's tools. Gives up after `timeout`.
    RunResult run(const std::string& command,
                  std::chrono::seconds timeout = std::chrono::seconds(60)) const;

    std::vector<WebRequest> webLog() const;
    // Lines of the box's event log: "up", "restart", "standby", "die", "hangup", and what the
    // test switches log ("mv held", "telnet cut").
    std::vector<std::string> eventLog() const;
    // Waits until the event log holds `event` (true) or the time is up (false).
    bool waitForEvent(const std::string& event, std::chrono::milliseconds timeout) const;
    // Waits until the web log holds at least `count` requests; returns the log.
    std::vector<WebRequest> waitForWebLog(std::size_t count, std::chrono::milliseconds timeout) const;

    // Drops every connection now; the box stays dead (refuses connections) until destroyed.
    void die();
    // Hangs up every telnet session from the box's side: its login shell is killed and what it
    // started gets SIGHUP; the box stays up. Logs "hangup".
    void hangUpTelnet();

    // Everything /tmp held since the box came up, one snapshot per change.
    std::vector<TmpSnapshot> tmpHistory() const;
    // Whether /tmp ever held all of `names` at the same time.
    bool tmpEverHeldAll(const std::vector<std::string>& names) const;

    // Folder with the box's state on this machine (removed when the box goes down).
    const std::filesystem::path& stateDir() const { return stateDir_; }

private:
    FakeBox(std::string address, Options options, int lockFd);

    std::string address_;
    Options options_;
    int lockFd_ = -1;
    int initPid_ = -1;
    int unsharePid_ = -1;
    bool isDown_ = false;
    std::filesystem::path stateDir_;
    std::unique_ptr<TmpWatcher> watcher_;
};

// Decodes %XX escapes (and nothing else) of a URL query.
std::string urlDecode(const std::string& text);

} // namespace tk

// Skips the current GoogleTest test when no box can run here.
#define TK_REQUIRE_FAKEBOX()                                                    \
    do {                                                                        \
        const std::string tkFakeboxReason = ::tk::FakeBox::unavailableReason(); \
        if (!tkFakeboxReason.empty())                                           \
            GTEST_SKIP() << tkFakeboxReason;                                    \
    } while (0)
