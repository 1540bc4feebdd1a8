/*
 * Starts simulated receivers for tests by running the `fakebox` script, then lets a test drive and
 * inspect them. FakeBox::up locks a loopback address, runs the script's up command for it and
 * hands the lock to a FakeBox, which keeps it until it is destroyed. The pids read at construction
 * lead to the box's files through /proc, so path() and the /tmp watcher depend on them. The logs
 * are read from the state folder instead, polled until an event shows or time runs out. Teardown
 * goes through down(), which the destructor also calls.
 */
#include "fakebox/fakebox.h"

#include "process.h"
#include "tmp_watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tk {

namespace {

using fakebox::runProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset and gives the fallback.
    return v && *v ? v : fallback;
}

std::string script() { return envOr("TK_FAKEBOX_SCRIPT", TK_FAKEBOX_SCRIPT); }
std::string helper() { return envOr("TK_FAKEBOX_HELPER", TK_FAKEBOX_HELPER); }
fs::path base() { return envOr("TK_FAKEBOX_BASE", "/run/tk-fakebox"); }

fs::path templateDir()
{
    if (const char* dir = std::getenv("TK_BINARY_DIR"); dir && *dir)
        return fs::path(dir) / "fakebox-template";
    return TK_FAKEBOX_TEMPLATE;
}

// The whole lines of a log: a last line still being written is left for the next read.
std::vector<std::string> readLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    // getline reaches the end of the file only on a line without a newline, so eof marks the
    // unfinished one. A missing log gives an empty list.
    for (std::string line; std::getline(in, line);)
        if (!in.eof())
            lines.push_back(line);
    return lines;
}

// Keeps empty fields, so positions stay fixed: "a\t\tb" gives "a", "" and "b", and an empty line
// gives one empty field.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        // Without a further tab the length comes out larger than the rest of the line, and substr
        // cuts it there.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

const char* rechunkName(FakeBox::Rechunk mode)
{
    switch (mode) {
    case FakeBox::Rechunk::Pass: return "pass";
    case FakeBox::Rechunk::Split: return "split";
    case FakeBox::Rechunk::Join: return "join";
    case FakeBox::Rechunk::Bytes: return "bytes";
    // Null tells upCommand to leave out --rechunk.
    default: return nullptr;
    }
}

// Command line of `fakebox up` for these options.
std::vector<std::string> upCommand(const std::string& address, const FakeBox::Options& o)
{
    // The owner is this process: a box whose owner is killed goes down by itself, though no
    // destructor runs.
    std::vector<std::string> cmd{script(), "up", address, "--user", o.user, "--password", o.password,
                                 "--owner", std::to_string(getpid()), "--template", templateDir().string(),
                                 "--helper", helper()};
    if (!o.webPassword.empty()) cmd.insert(cmd.end(), {"--web-password", o.webPassword});
    if (o.refuseLogin) cmd.push_back("--refuse-login");
    if (o.noPasswordPrompt) cmd.push_back("--no-password");
    if (const char* mode = rechunkName(o.rechunk)) cmd.insert(cmd.end(), {"--rechunk", mode});
    if (o.ftpIdleSeconds > 0) cmd.insert(cmd.end(), {"--ftp-idle", std::to_string(o.ftpIdleSeconds)});
    if (o.reloadDelaySeconds > 0) cmd.insert(cmd.end(), {"--reload-delay", std::to_string(o.reloadDelaySeconds)});
    if (o.blockDelayMs > 0) cmd.insert(cmd.end(), {"--slow", std::to_string(o.blockDelayMs)});
    if (!o.eraseSize.empty()) cmd.insert(cmd.end(), {"--erasesize", o.eraseSize});
    if (o.jffsSize > 0) cmd.insert(cmd.end(), {"--jffs-size", std::to_string(o.jffsSize)});
    if (o.rootSize > 0) cmd.insert(cmd.end(), {"--root-size", std::to_string(o.rootSize)});
    if (!o.tmpSize.empty()) cmd.insert(cmd.end(), {"--tmp-size", o.tmpSize});
    if (o.fullTmp) cmd.push_back("--full-tmp");
    // Zero is a real value here, a stick with no free space, so only a negative number leaves the
    // option out. The sizes and delays above treat zero as not given.
    if (o.usbFreeKb >= 0) cmd.insert(cmd.end(), {"--usb", std::to_string(o.usbFreeKb)});
    if (o.hddFreeKb >= 0) cmd.insert(cmd.end(), {"--hdd", std::to_string(o.hddFreeKb)});
    for (const std::string& name : o.usbImages) cmd.insert(cmd.end(), {"--usb-image", name});
    for (const std::string& name : o.hddImages) cmd.insert(cmd.end(), {"--hdd-image", name});
    if (!o.runningImage.empty()) cmd.insert(cmd.end(), {"--image-name", o.runningImage});
    return cmd;
}

// An address lock held for the life of a box, so that parallel tests never pick the same one.
int lockAddress(const std::string& address)
{
    fs::create_directories(base() / "locks");
    // Close-on-exec keeps the lock out of the programs started later; a box's supervisor would
    // otherwise hold the address after its test had let go.
    int fd = open((base() / "locks" / (address + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // flock belongs to the opened file, not to the process, so a second box in the same test is
    // refused this address too. Without LOCK_NB the search would hang here instead of trying the
    // next one.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Decodes once and leaves '+' alone. A '%' without two hex digits behind it stays as it is: "%41"
// becomes "A" (4 * 16 + 1 = 65), while "%4" and "%zz" pass unchanged.
std::string urlDecode(const std::string& text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty when a box can be started, otherwise the first obstacle found. up() throws this text.
std::string FakeBox::unavailableReason()
{
    if (geteuid() != 0)
        return "the simulated receiver needs root (namespaces, chroot, ports 21, 23 and 80)";
    for (const char* tool : {"/bin/busybox", TK_FAKEBOX_BOX_BUSYBOX, "/usr/sbin/pure-ftpd", "/usr/bin/pure-pw",
                             "/usr/sbin/mkfs.cramfs", "/usr/bin/unshare", "/usr/bin/nsenter"})
        if (access(tool, X_OK) != 0)
            return std::string("missing ") + tool + " (run scripts/setup)";
    if (access(helper().c_str(), X_OK) != 0)
        return "missing " + helper();
    return {};
}

std::unique_ptr<FakeBox> FakeBox::up(const Options& options)
{
    if (auto reason = unavailableReason(); !reason.empty())
        throw std::runtime_error(reason);
    // The box's supervisor outlives the `fakebox up` that started it; as its subreaper this
    // process inherits it and can reap it when the box goes down (no zombies left behind).
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Spread parallel tests over the addresses; 127.0.0.2 to .9 stay free for boxes by hand.
    const int first = 10, count = 240;
    const int start = static_cast<int>(getpid() % count);
    std::string lastError = "no free address";
    int tried = 0;
    // Only addresses where the script was really run count towards the eight tries; locked or
    // occupied ones are passed over freely.
    for (int i = 0; i < count && tried < 8; ++i) {
        std::string address = "127.0.0." + std::to_string(first + (start + i) % count);
        int fd = lockAddress(address);
        if (fd < 0)
            continue;
        // Holding the lock does not prove the address is free, so the pid file decides: a live
        // process means occupied, a dead one means leftovers to clear first. Without a pid file
        // the read fails and the address is used directly.
        if (int pid = 0; std::ifstream(base() / address / "init.pid") >> pid) {
            if (kill(pid, 0) == 0) { // a box started by hand
                close(fd);
                continue;
            }
            runProcess({script(), "down", address}, 60s); // left by a box whose owner died
        }
        ++tried;
        auto r = runProcess(upCommand(address, options), 120s);
        if (r.status == 0) {
            // From here the box owns the lock. Its constructor closes the descriptor itself when
            // it throws, so it must not be closed here as well.
            std::unique_ptr<FakeBox> box(new FakeBox(address, options, fd));
            return box;
        }
        lastError = r.out + r.err;
        close(fd);
    }
    throw std::runtime_error("fakebox up failed: " + lastError);
}

// Takes an address the way up() does but starts nothing there. As long as the Reservation lives,
// no box started through up() can get the address.
std::unique_ptr<FakeBox::Reservation> FakeBox::reserveAddress()
{
    const int first = 10, count = 240;
    const int start = static_cast<int>(getpid() % count);
    for (int i = 0; i < count; ++i) {
        std::string address = "127.0.0." + std::to_string(first + (start + i) % count);
        int fd = lockAddress(address);
        if (fd < 0)
            continue;
        if (int pid = 0; std::ifstream(base() / address / "init.pid") >> pid && kill(pid, 0) == 0) {
            close(fd); // a box started by hand
            continue;
        }
        return std::make_unique<Reservation>(address, fd);
    }
    throw std::runtime_error("no free address for a simulated receiver");
}

FakeBox::Reservation::~Reservation()
{
    if (lockFd_ >= 0)
        close(lockFd_);
}

// stateDir_ is built from the member address_, because the parameter has been moved from by then;
// address_ must therefore be declared before it.
FakeBox::FakeBox(std::string address, Options options, int lockFd)
    : address_(std::move(address)), options_(std::move(options)), lockFd_(lockFd), stateDir_(base() / address_)
{
    // The pids must be read before the watcher is made: path("/tmp") goes through initPid_.
    std::ifstream(stateDir_ / "init.pid") >> initPid_;
    std::ifstream(stateDir_ / "unshare.pid") >> unsharePid_;
    // A constructor that throws gets no destructor call, so the box is taken down here. The lock
    // goes last, or another test could take the address while the box still runs.
    try {
        watcher_ = std::make_unique<TmpWatcher>(path("/tmp"));
    } catch (...) {
        runProcess({script(), "down", address_}, 60s);
        close(lockFd_);
        throw;
    }
}

void FakeBox::down()
{
    if (isDown_)
        return;
    // Set before the script runs, so a failed teardown is reported once and not repeated by the
    // destructor. The address lock stays held after down().
    isDown_ = true;
    auto r = runProcess({script(), "down", address_}, 60s);
    // `down` waited for them to end; reap them (they are children of this subreaper).
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // waitpid gives 0 while the child still runs and -1 when it is no child of ours, which also
    // ends the wait. A pid of 0 must be skipped, as waitpid would take it for the whole process
    // group. Both pids share the five seconds.
    for (int pid : {unsharePid_, initPid_}) {
        while (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }
    if (r.status != 0)
        throw std::runtime_error("fakebox down " + address_ + " failed: " + r.out + r.err);
}

FakeBox::~FakeBox()
{
    // An exception leaving a destructor would end the test program, so a failed teardown is only
    // printed.
    try {
        down();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    if (lockFd_ >= 0)
        close(lockFd_);
}

fs::path FakeBox::root() const
{
    // The box's own mounts (/tmp, /var) are visible only through one of its processes.
    return fs::path("/proc") / std::to_string(initPid_) / "root" / stateDir_.relative_path() / "root";
}

fs::path FakeBox::path(const std::string& boxPath) const
{
    return root() / fs::path(boxPath).relative_path();
}

// A command that outlasts the timeout is reported with status -1.
RunResult FakeBox::run(const std::string& command, std::chrono::seconds timeout) const
{
    auto r = runProcess({script(), "run", address_, command}, timeout);
    return {r.status, r.out, r.err};
}

std::vector<WebRequest> FakeBox::webLog() const
{
    std::vector<WebRequest> log;
    for (const auto& line : readLines(stateDir_ / "root/etc/tksim/log/web.log")) {
        auto f = splitTabs(line);
        // Lines with fewer than four fields are skipped, which keeps the indexing below in bounds.
        // The third field is kept both decoded and raw.
        if (f.size() < 4)
            continue;
        log.push_back({f[0] == "refused", f[1], urlDecode(f[2]), f[2], f[3]});
    }
    return log;
}

std::vector<std::string> FakeBox::eventLog() const
{
    // Read through the state folder and not through /proc, so the events can still be read after
    // die().
    return readLines(stateDir_ / "root/etc/tksim/log/event.log");
}

// Searches the whole log for a line equal to `event`, so one logged before the call counts too.
// The log is read at least once, even with a zero timeout.
bool FakeBox::waitForEvent(const std::string& event, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto events = eventLog();
        if (std::find(events.begin(), events.end(), event) != events.end())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

// On timeout it returns what is there, so the caller must check the size.
std::vector<WebRequest> FakeBox::waitForWebLog(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto log = webLog();
        if (log.size() >= count || std::chrono::steady_clock::now() > deadline)
            return log;
        std::this_thread::sleep_for(20ms);
    }
}

// Does not mark the box as down: the destructor still runs the script's down to clear up.
void FakeBox::die()
{
    auto r = runProcess({script(), "die", address_}, 30s);
    if (r.status != 0)
        throw std::runtime_error("fakebox die failed: " + r.out + r.err);
}

void FakeBox::hangUpTelnet()
{
    // The log keeps earlier hangups, so they are counted before the request is written. After two
    // of them, only a third ends the wait.
    const std::vector<std::string> earlier = eventLog();
    const auto before = std::count(earlier.begin(), earlier.end(), std::string("hangup"));
    std::ofstream(stateDir_ / "root/etc/tksim/log/control", std::ios::app) << "hangup\n";
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const std::vector<std::string> events = eventLog();
        if (std::count(events.begin(), events.end(), std::string("hangup")) > before)
            return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the box did not hang up its telnet sessions");
        std::this_thread::sleep_for(20ms);
    }
}

std::vector<TmpSnapshot> FakeBox::tmpHistory() const
{
    return watcher_->history();
}

bool FakeBox::tmpEverHeldAll(const std::vector<std::string>& names) const
{
    for (const auto& snap : tmpHistory()) {
        bool all = std::all_of(names.begin(), names.end(), [&](const std::string& n) {
            // binary_search relies on each snapshot's names being sorted. All names must be in one
            // snapshot; being there at different times does not count.
            return std::binary_search(snap.names.begin(), snap.names.end(), n);
        });
        if (all)
            return true;
    }
    return false;
}

} // namespace tk
