// Restarts, a dying box, re-chunked telnet output and what is left after a box goes down.
#include "clients.h"
#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tk::fakeboxtest;

namespace {

// What a file holds, as far as it can be read: a process can end while its /proc entries are
// read, which fails the read (an ifstream would throw).
std::string readText(const fs::path& p)
{
    std::string text;
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Whether `text` names `path` or a path in it: 127.0.0.12 is no part of 127.0.0.120.
bool names(const std::string& text, const std::string& path)
{
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        std::size_t end = at + path.size();
        if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.'
                                    || text[end] == '-' || text[end] == '_'))
            return true;
    }
    return false;
}

// Start time of a process that has not ended, so that a reused pid never passes for it;
// empty when it has ended (a zombie holds nothing but its entry until it is reaped).
std::string startOf(int pid)
{
    std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    std::size_t paren = stat.rfind(") ");
    if (paren == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(paren + 2));
    std::string state, field;
    fields >> state;
    for (int i = 4; i <= 22 && fields >> field; ++i) {
    }
    return state == "Z" ? std::string() : field;
}

// What identifies a box once it is gone: its state folder and its supervisor.
struct BoxTrace {
    fs::path state;
    int init = -1;
    std::string initStart;
};

BoxTrace traceOf(const tk::FakeBox& box)
{
    int init = -1;
    std::ifstream(box.stateDir() / "init.pid") >> init;
    return {box.stateDir(), init, startOf(init)};
}

// Processes, mounts and loop devices of a box, by its state folder.
std::string leftoversOf(const BoxTrace& box)
{
    const std::string state = box.state.string();
    std::string found;
    if (fs::exists(box.state))
        found += "state folder; ";
    if (!box.initStart.empty() && startOf(box.init) == box.initStart)
        found += "supervisor process; ";
    // Processes come and go while /proc is listed, which can cut a listing short: list again.
    std::string processes;
    std::error_code ec;
    for (int attempt = 0; attempt < 5; ++attempt) {
        processes.clear();
        ec.clear();
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            std::string cmdline = readText(it->path() / "cmdline");
            if (names(cmdline, state)) {
                std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
                processes += "process " + it->path().filename().string() + " (" + cmdline + "); ";
            }
        }
        if (!ec)
            break;
    }
    found += ec ? "unreadable process list; " : processes;
    if (names(readText("/proc/mounts"), state))
        found += "mount; ";
    std::string loops;
    if (FILE* p = popen("losetup -a 2>/dev/null", "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            loops += buf;
        pclose(p);
    }
    if (names(loops, state))
        found += "loop device; ";
    return found;
}

bool waitGone(const BoxTrace& box, std::chrono::seconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!leftoversOf(box).empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A share of the address lock process `pid` holds for its box: the address stays taken after
// that process has gone, so no other box comes up there while the test looks. -1 if none.
int shareAddressLock(pid_t pid, const fs::path& lockFile)
{
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return -1;
    int shared = -1;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkEc;
        if (fs::read_symlink(it->path(), linkEc) == lockFile) {
            shared = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, std::stoi(it->path().filename().string()), 0));
            break;
        }
    }
    close(pidfd);
    return shared;
}

// Real-time scheduling for the calling thread while this lives. The bytes mode sends one byte
// every few milliseconds: a reader kept waiting behind a loaded machine's other work would find
// several waiting at once; at real-time priority it takes each as it arrives.
class RealTimeReader {
public:
    RealTimeReader()
    {
        pthread_getschedparam(pthread_self(), &policy_, &param_);
        sched_param rt{};
        rt.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt);
    }
    ~RealTimeReader() { pthread_setschedparam(pthread_self(), policy_, &param_); }
    RealTimeReader(const RealTimeReader&) = delete;
    RealTimeReader& operator=(const RealTimeReader&) = delete;

private:
    int policy_ = SCHED_OTHER;
    sched_param param_{};
};

} // namespace

TEST(FakeBoxFaults, RestartEndsSessionsAndTheBoxComesBack)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* name;
        const char* trigger;
    };
    for (Case c : {Case{"front panel", "echo 'request 2' >> /dev/dbox/fp0.log"},
                   Case{"web interface", "wget -O /dev/null http://root:quilpane@$ADDR/cgi-bin/admin?command=reboot"}}) {
        SCOPED_TRACE(c.name);
        auto box = tk::FakeBox::up();
        TelnetClient t(box->address());
        ASSERT_TRUE(t.login("root", "quilpane"));
        FtpControl ftp(box->address());
        ASSERT_TRUE(ftp.login("root", "quilpane"));
        box->run("ADDR=" + box->address() + "; " + c.trigger);

        EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5)));
        EXPECT_TRUE(t.waitClosed(std::chrono::seconds(5)));
        EXPECT_TRUE(ftp.waitClosed(std::chrono::seconds(5)));
        TelnetClient again(box->address());
        ASSERT_TRUE(again.login("root", "quilpane")) << again.text();
        EXPECT_EQ(again.command("echo back"), "back\r\n");
    }
}

TEST(FakeBoxFaults, DieDropsEveryConnectionAndRefusesNewOnes)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    TelnetClient t(box->address());
    ASSERT_TRUE(t.login("root", "quilpane"));
    FtpControl ftp(box->address());
    ASSERT_TRUE(ftp.login("root", "quilpane"));
    box->die();
    EXPECT_TRUE(t.waitClosed(std::chrono::seconds(5)));
    EXPECT_TRUE(ftp.waitClosed(std::chrono::seconds(5)));
    for (int port : {23, 21, 80})
        EXPECT_FALSE(TcpClient(box->address(), port).connected()) << port;
    EXPECT_TRUE(box->waitForEvent("die", std::chrono::seconds(1)));
}

TEST(FakeBoxFaults, RechunkModesReachTheClient)
{
    TK_REQUIRE_FAKEBOX();
    using Rechunk = tk::FakeBox::Rechunk;
    struct Case {
        const char* name;
        Rechunk mode;
        bool (*seen)(const std::vector<std::string>& chunks); // over the command's chunks
    };
    const Case cases[] = {
        {"bytes", Rechunk::Bytes,
         [](const std::vector<std::string>& chunks) {
             // Sent one by one; a busy client may still find two waiting now and then.
             auto single = std::count_if(chunks.begin(), chunks.end(), [](const std::string& c) { return c.size() == 1; });
             return chunks.size() > 10 && single * 4 >= static_cast<long>(chunks.size()) * 3;
         }},
        {"split", Rechunk::Split,
         [](const std::vector<std::string>& chunks) {
             // Some chunk ends inside a line: neither at a line end nor at the prompt.
             for (const auto& c : chunks)
                 if (c.size() > 1 && c.back() != '\n' && c.find("TK>") == std::string::npos)
                     return true;
             return false;
         }},
        {"join", Rechunk::Join,
         [](const std::vector<std::string>& chunks) {
             // The output lines and the prompt behind them arrive as one chunk.
             for (const auto& c : chunks)
                 if (c.find("one\r\ntwo\r\n") != std::string::npos && c.find("TK>") != std::string::npos)
                     return true;
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::FakeBox::Options o;
        o.rechunk = c.mode;
        auto box = tk::FakeBox::up(o);
        TelnetClient t(box->address());
        ASSERT_TRUE(t.login("root", "quilpane")) << t.text();
        std::size_t before = t.chunks().size();
        {
            RealTimeReader promptly;
            EXPECT_EQ(t.command("echo one; echo two"), "one\r\ntwo\r\n");
        }
        std::vector<std::string> chunks(t.chunks().begin() + static_cast<long>(before), t.chunks().end());
        EXPECT_TRUE(c.seen(chunks)) << chunks.size() << " chunks";
    }
}

TEST(FakeBoxFaults, DownLeavesNothingBehind)
{
    TK_REQUIRE_FAKEBOX();
    tk::FakeBox::Options withStick;
    withStick.usbFreeKb = 1000; // a loop device that must go with the box
    auto box = tk::FakeBox::up(withStick);
    const BoxTrace trace = traceOf(*box);
    ASSERT_GT(trace.init, 0);
    ASSERT_FALSE(trace.initStart.empty());
    // Something running inside the box when it goes down.
    TelnetClient t(box->address());
    ASSERT_TRUE(t.login("root", "quilpane"));
    t.send(tk::FakeBox::simulationTool("sleep") + " 600 &\r");
    box->run(tk::FakeBox::simulationTool("sleep") + " 600 >/dev/null 2>&1 &");
    const std::string up = leftoversOf(trace);
    ASSERT_NE(up.find("loop device"), std::string::npos) << up;

    // Looked at while the box still holds its address, so no other box can be there.
    EXPECT_NO_THROW(box->down());
    EXPECT_EQ(leftoversOf(trace), "");
}

TEST(FakeBoxFaults, BoxOfAKilledTestGoesDownByItself)
{
    TK_REQUIRE_FAKEBOX();
    int pipefd[2];
    ASSERT_EQ(pipe2(pipefd, O_CLOEXEC), 0);
    pid_t child = fork();
    if (child == 0) {
        close(pipefd[0]);
        auto box = tk::FakeBox::up();
        std::string line = box->stateDir().string() + "\n";
        (void)!write(pipefd[1], line.data(), line.size());
        close(pipefd[1]);
        pause(); // killed below, so the box's destructor never runs
        _exit(0);
    }
    close(pipefd[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; got.find('\n') == std::string::npos && (n = read(pipefd[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    ASSERT_NE(got.find('\n'), std::string::npos);
    const fs::path state = got.substr(0, got.find('\n'));
    int init = -1;
    std::ifstream(state / "init.pid") >> init;
    const BoxTrace trace{state, init, startOf(init)};
    const int lock = shareAddressLock(child, trace.state.parent_path() / "locks" / (trace.state.filename().string() + ".lock"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_FALSE(trace.initStart.empty());
    ASSERT_GE(lock, 0);
    EXPECT_TRUE(waitGone(trace, std::chrono::seconds(10))) << leftoversOf(trace);
    close(lock);
}
