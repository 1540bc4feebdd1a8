// rb and df2 in a box root: the host build, the receiver's code under qemu, and where the
// real device requests matter, the shipped receiver build.
#include "box_root.h"

#include <gtest/gtest.h>

namespace tkbox {
namespace {

class SmallProgramTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        if (auto why = BoxRoot::unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }
    BoxRoot box;
};

TEST_P(SmallProgramTest, RbWithoutFrontPanel)
{
    box.remove("/dev/dbox/fp0");
    RunResult r = box.run(GetParam(), "rb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "failed open ..\n");
}

TEST_P(SmallProgramTest, RbRequestsTheRestart)
{
    box.write("/dev/dbox/fp0", "");
    RunResult r = box.run(GetParam(), "rb");
    if (GetParam() == Build::Receiver) {
        // The real front-panel request on a regular file fails: rb must say so.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, "FP_IOCTL_REBOOT sucks.\n");
        return;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(box.read("/dev/dbox/fp0.log"), "request 2\n");
}

TEST_P(SmallProgramTest, RbReportsARefusedRequest)
{
    if (GetParam() == Build::Receiver)
        GTEST_SKIP() << "covered by RbRequestsTheRestart";
    box.write("/dev/dbox/fp0", "");
    box.makeFolder("/dev/dbox/fp0.log");  // the simulated panel cannot take the request
    RunResult r = box.run(GetParam(), "rb");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "FP_IOCTL_REBOOT sucks.\n");
}

TEST_P(SmallProgramTest, Df2ReportsAFileSystem)
{
    box.mountTmpfs("/mnt/usb", 4096);
    box.write("/mnt/usb/.keep", "");  // the mount point exists in the root already
    RunResult r = box.run(GetParam(), "df2", {"/mnt/usb"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "4096\n0\n4096\n0%\n");
}

TEST_P(SmallProgramTest, Df2FailsSilently)
{
    for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"/no/such/folder"}}) {
        RunResult r = box.run(GetParam(), "df2", args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, SmallProgramTest, ::testing::Values(Build::Host, Build::ReceiverSim, Build::Receiver),
                         ByBuild());

}  // namespace
}  // namespace tkbox
