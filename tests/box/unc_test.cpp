// The cramfs extraction tool as the box runs it: the receiver's build under qemu-ppc
// -cpu 405 unpacks a big-endian cramfs exactly as the build for this machine does, and the
// tool copes with a kernel that lacks the newer calls for file times and status (Linux 2.4).
#include "box_root.h"
#include "flash_image_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/syscall.h>

namespace fs = std::filesystem;

namespace tkbox {
namespace {

// Every entry below `dir`: type, mode, and content or link target.
std::map<std::string, std::string> describe(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::ostringstream d;
        d << std::oct << st.st_mode << ' ';
        if (S_ISLNK(st.st_mode)) {
            d << "-> " << fs::read_symlink(e.path()).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream f(e.path(), std::ios::binary);
            d << f.rdbuf();
        }
        out[fs::relative(e.path(), dir).string()] = d.str();
    }
    return out;
}

class UncTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        if (auto why = BoxRoot::unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        tree = {{"etc/init.d/rcS", "#!/bin/sh\n"}, {"bin/link", "->tool"}, {"dev/", ""},
                {"lib/libtuner.so", patternBytes(300000, 3)}, {"bin/tool", "tool\n"}};
        makeCramfs(box.hostPath("/tmp"), tree, box.hostPath("/img"));
        writeTree(box.hostPath("/expected"), tree);
    }
    Tree tree;
    BoxRoot box;
};

TEST_P(UncTest, UnpacksTheImage)
{
    RunResult r = box.run(GetParam(), "unc", {"--extract=/out", "/img"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(describe(box.hostPath("/out")), describe(box.hostPath("/expected")));
}

// On this machine's build only: qemu carries out the receiver's old calls with this
// machine's new ones, which the filter would refuse as well.
TEST_P(UncTest, UnpacksOnAKernelWithoutNewerFileCalls)
{
    if (GetParam() != Build::Host)
        return;
    box.withoutSyscalls({SYS_utimensat, SYS_futimesat, SYS_utimes, SYS_statx});
    RunResult r = box.run(GetParam(), "unc", {"--extract=/out", "/img"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(describe(box.hostPath("/out")), describe(box.hostPath("/expected")));
}

INSTANTIATE_TEST_SUITE_P(Builds, UncTest, ::testing::Values(Build::Host, Build::Receiver),
                         [](const auto& info) { return info.param == Build::Host ? "Host" : "Receiver"; });

}  // namespace
}  // namespace tkbox
