// Runs the receiver build under qemu-ppc -strace and fails on any system call that the
// receiver's kernel lacks, unless the C library falls back to one it has.
#include "box_root.h"
#include "flash_image_fixture.h"
#include "loader_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace tkbox {
namespace {

struct KernelCalls {
    std::set<std::string> present;
    std::map<std::string, std::string> retried;  // call -> fallback
    std::set<std::string> unusedResult;
};

KernelCalls loadKernelCalls()
{
    KernelCalls k;
    std::ifstream f(TK_SYSCALL_LIST);
    std::string line;
    while (std::getline(f, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string w;
        words >> w;
        if (w == "retried") {
            std::string name, fallback;
            words >> name >> fallback;
            k.retried[name] = fallback;
        } else if (w == "unused-result") {
            std::string name;
            words >> name;
            k.unusedResult.insert(name);
        } else {
            for (; !w.empty(); w.clear(), words >> w)
                k.present.insert(w);
        }
    }
    return k;
}

// The system call names of a qemu strace log ("PID name(args) = result").
std::set<std::string> callsIn(const std::string& log)
{
    std::set<std::string> calls;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // The call's name is the word before the first parenthesis. A program that forks
        // has two writers of the log, so a line may begin with the rest of another one.
        auto paren = line.find('(');
        if (paren == std::string::npos)
            continue;
        const auto blank = line.find_last_of(" =", paren);
        const auto start = blank == std::string::npos ? 0 : blank + 1;
        const std::string name = line.substr(start, paren - start);
        if (!name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos)
            calls.insert(name);
    }
    return calls;
}

struct Scenario {
    const char* name;
    Build build;
    const char* program;
    std::vector<std::string> args;
    void (*prepare)(BoxRoot&);
    const char* waitFor = nullptr;  // create /tmp/goc once this has been printed
};

// er and re end by starting rb at /tmp/rb (the host build: this machine starts no receiver
// program without qemu).
void prepareFlash(BoxRoot& b)
{
    b.write("/dev/mtd/3", std::string(0x600000, '\xff'));
    b.write("/tmp/img", withCramfsHead(patternBytes(0x2B0000, 3)));
    b.install(Build::Host, "rb", "/tmp/rb");
}

void prepareRestore(BoxRoot& b)
{
    b.write("/tmp/jimg", patternBytes(0x1C0000, 4));
    b.write("/tmp/cimg", patternBytes(0x600000, 5));
    b.install(Build::Host, "rb", "/tmp/rb");
}

// The shipped programs, and the receiver's code with the simulated flash where the shipped
// one cannot get past the real flash request on this machine (the copy loops, the wait).
const Scenario kScenarios[] = {
    {"BkWholeBackup", Build::ReceiverSim, "bk", {}, [](BoxRoot&) {}, "--- Bkj END\n"},
    {"BkRealRequests", Build::Receiver, "bk", {}, [](BoxRoot&) {}},
    {"BkFullTmp", Build::ReceiverSim, "bk", {}, [](BoxRoot& b) { b.mountTmpfs("/tmp", 600); }},
    {"ErWholeFlash", Build::ReceiverSim, "er", {}, prepareFlash},
    {"ErRealRequests", Build::Receiver, "er", {}, prepareFlash},
    {"ReWholeRestore", Build::ReceiverSim, "re", {}, prepareRestore, "--- RejW END\n"},
    {"ReRealRequests", Build::Receiver, "re", {}, prepareRestore},
    {"RbRealRequest", Build::Receiver, "rb", {}, [](BoxRoot&) {}},
    {"Df2", Build::Receiver, "df2", {"/mnt/usb"}, [](BoxRoot&) {}},
    {"Unc", Build::Receiver, "unc", {"--extract=/out", "/img"}, [](BoxRoot& b) {
         makeCramfs(b.hostPath("/tmp"), {{"bin/tool", "tool\n"}, {"bin/link", "->tool"}}, b.hostPath("/img"));
     }},
    {"CjMerge", Build::Receiver, "cj_merge", {}, [](BoxRoot& b) {
         b.installShell();
         b.write("/var/tuxbox/config/enigma/config", "i:/a=1\n");
         b.write("/bin/CJ_data", "i:/a");
         b.write("/bin/CJ_old", "i:/a=2\n");
     }},
    // The loader: menu, pause, an image with a logo, the switch script; and the shipped
    // build on this machine's devices (no frame buffer requests: the flash image boots).
    {"TkbootMenuAndLogo", Build::ReceiverSim, "tkboot", {}, [](BoxRoot& b) {
         LoaderSetup setup;
         setup.stickImages = {"Sat"};
         setup.keys = "100 5c0f\n200 5c28\n300 5c28\n400 5c30\n1000 5c55\n";
         prepareLoaderBox(b, setup);
         b.write("/mnt/usb/tkboot/Sat/root/platform/kernel/bild", patternBytes(5000, 3));
     }},
    {"TkbootRealRequests", Build::Receiver, "tkboot", {}, [](BoxRoot& b) {
         LoaderSetup setup;
         setup.stickImages = {"Sat"};
         prepareLoaderBox(b, setup);
     }},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class SyscallAudit : public ::testing::TestWithParam<Scenario> {
};

TEST_P(SyscallAudit, OnlyCallsTheReceiversKernelHas)
{
    const Scenario& s = GetParam();
    if (auto why = BoxRoot::unavailable(s.build); !why.empty())
        GTEST_SKIP() << why;
    const KernelCalls kernel = loadKernelCalls();
    ASSERT_GT(kernel.present.size(), 100u) << TK_SYSCALL_LIST;

    BoxRoot box;
    box.write("/dev/mtd/1", patternBytes(0x1C0000, 1));
    box.write("/dev/mtd/0", patternBytes(0x600000, 2));
    box.write("/dev/dbox/fp0", "");
    s.prepare(box);
    auto process = box.start(s.build, s.program, s.args, {"-strace", "-D", "/strace.log"});
    if (s.waitFor) {
        ASSERT_TRUE(process.readUntil(s.waitFor)) << process.output();
        box.write("/tmp/goc", "");
    }
    RunResult r = process.finish();
    ASSERT_TRUE(r.status < 128 || r.status == 255) << r.status << "\n" << r.output;  // 255: the loader hands over
    const std::set<std::string> calls = callsIn(box.read("/strace.log"));
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) {
        if (kernel.present.count(call) || kernel.unusedResult.count(call))
            continue;
        auto retried = kernel.retried.find(call);
        EXPECT_TRUE(retried != kernel.retried.end() && kernel.present.count(retried->second))
            << s.program << " calls " << call << ", which Linux 2.4 lacks";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SyscallAudit, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped build speaks the receiver's request numbers.
TEST(ReceiverRequests, FlashInfoRequestNumber)
{
    if (auto why = BoxRoot::unavailable(Build::Receiver); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    box.write("/dev/mtd/1", patternBytes(0x1C0000, 1));
    box.run(Build::Receiver, "bk", {}, {"-strace", "-D", "/strace.log"});
    EXPECT_NE(box.read("/strace.log").find(",0x40204d01,"), std::string::npos) << box.read("/strace.log");
}

// The shipped loader's requests: video set-up, the remote's request 0 with 1, the screen.
TEST(ReceiverRequests, LoaderRequestNumbers)
{
    if (auto why = BoxRoot::unavailable(Build::Receiver); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    LoaderSetup setup;
    prepareLoaderBox(box, setup);
    box.run(Build::Receiver, "tkboot", {}, {"-strace", "-D", "/strace.log"});
    const std::string log = box.read("/strace.log");
    for (const char* request : {",0x4,", ",0x80046f25,0)", ",0x1009,", ",0,0x1)", "FBIOGET_VSCREENINFO"})
        EXPECT_NE(log.find(request), std::string::npos) << request << "\n" << log;
}

}  // namespace
}  // namespace tkbox
