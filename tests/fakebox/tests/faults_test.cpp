// Restarts, a dying box, re-chunked telnet output and what is left after a box goes down.
#include "clients.h"
#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tk::fakeboxtest;

namespace {

std::string readText(const fs::path& p)
{
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A process that has not ended; a zombie holds nothing but its entry until it is reaped.
bool running(int pid)
{
    std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    std::size_t paren = stat.rfind(") ");
    return paren != std::string::npos && stat[paren + 2] != 'Z';
}

// Processes, mounts and loop devices of a box, by its state folder.
std::string leftoversOf(const fs::path& stateDir, int initPid)
{
    std::string found;
    if (fs::exists(stateDir))
        found += "state folder; ";
    if (initPid > 0 && running(initPid))
        found += "supervisor process; ";
    // Processes come and go while /proc is listed, which can cut a listing short: list again.
    std::string processes;
    std::error_code ec;
    for (int attempt = 0; attempt < 5; ++attempt) {
        processes.clear();
        ec.clear();
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            std::string cmdline = readText(it->path() / "cmdline");
            if (cmdline.find(stateDir.string()) != std::string::npos)
                processes += "process " + it->path().filename().string() + "; ";
        }
        if (!ec)
            break;
    }
    found += ec ? "unreadable process list; " : processes;
    if (readText("/proc/mounts").find(stateDir.string()) != std::string::npos)
        found += "mount; ";
    std::string loops;
    if (FILE* p = popen("losetup -a 2>/dev/null", "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            loops += buf;
        pclose(p);
    }
    if (loops.find(stateDir.string()) != std::string::npos)
        found += "loop device; ";
    return found;
}

int initPidOf(const tk::FakeBox& box)
{
    int pid = -1;
    std::ifstream(box.stateDir() / "init.pid") >> pid;
    return pid;
}

bool waitGone(const fs::path& stateDir, int initPid, std::chrono::seconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!leftoversOf(stateDir, initPid).empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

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
        EXPECT_EQ(t.command("echo one; echo two"), "one\r\ntwo\r\n");
        std::vector<std::string> chunks(t.chunks().begin() + static_cast<long>(before), t.chunks().end());
        EXPECT_TRUE(c.seen(chunks)) << chunks.size() << " chunks";
    }
}

TEST(FakeBoxFaults, DownLeavesNothingBehind)
{
    TK_REQUIRE_FAKEBOX();
    fs::path state;
    int init = -1;
    {
        auto box = tk::FakeBox::up();
        state = box->stateDir();
        init = initPidOf(*box);
        ASSERT_GT(init, 0);
        // Something running inside the box when it goes down.
        TelnetClient t(box->address());
        ASSERT_TRUE(t.login("root", "quilpane"));
        t.send("sleep 600 &\r");
        box->run("sleep 600 >/dev/null 2>&1 &");
        ASSERT_FALSE(leftoversOf(state, init).empty());
    }
    EXPECT_EQ(leftoversOf(state, init), "");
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
        std::string line = box->stateDir().string() + "\n" + std::to_string(initPidOf(*box)) + "\n";
        (void)!write(pipefd[1], line.data(), line.size());
        close(pipefd[1]);
        pause(); // killed below, so the box's destructor never runs
        _exit(0);
    }
    close(pipefd[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; std::count(got.begin(), got.end(), '\n') < 2 && (n = read(pipefd[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_NE(got.find('\n'), std::string::npos);
    fs::path state = got.substr(0, got.find('\n'));
    int init = std::stoi(got.substr(got.find('\n') + 1));
    EXPECT_TRUE(waitGone(state, init, std::chrono::seconds(10))) << leftoversOf(state, init);
}
