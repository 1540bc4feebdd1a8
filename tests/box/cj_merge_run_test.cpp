// CJ_merge in an image root at the image's first start: the host build and the receiver's
// code under qemu give the same image afterwards, and a merged file that cannot be made
// leaves everything for the next start.
#include "box_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tkbox {
namespace {

const std::string kConfig = "/var/tuxbox/config/enigma/config";

std::string shippedList()
{
    // Reads the real list, so the expectations below depend on its content. A file that cannot be
    // opened gives an empty list.
    std::ifstream f(TK_CJ_DATA, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class CjMergeRun : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running. The box itself is a member, so each
        // test starts with a fresh root.
        if (auto why = BoxRoot::unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        box.installShell();
        box.write(kConfig, "u:/elitedvb/network/ip=10.0.0.9\ni:/image/own=1\ns:/elitedvb/language=en\n");
        box.write("/var/etc/.keep", "");
        box.write("/bin/CJ_data", shippedList());
        // One key the image also has, one that must not survive the merge, and one the image
        // lacks.
        box.write("/bin/CJ_old", "u:/elitedvb/network/ip=192.168.1.5\ni:/old/only=7\ni:/ezap/rc/repeatRate=3\n");
        box.write("/bin/CJ_/satellites.xml", "<satellites/>\n");
        box.write("/bin/CJ_/services", "services of the user\n");
        box.write("/bin/CJ_/userbouquets.tv.epl", "bouquet\n");
        box.write("/bin/CJ_/config", "must be overwritten\n");
        // Plain text that is never run: the program under test starts from /usr/bin, and this file
        // only shows whether the carried copy gets deleted.
        box.write("/bin/CJ_merge", "the carried copy of the program\n");
    }
    BoxRoot box;
};

TEST_P(CjMergeRun, MergesCopiesAndRemovesItself)
{
    RunResult r = box.run(GetParam(), "cj_merge");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(box.read(kConfig), "i:/image/own=1\nu:/elitedvb/network/ip=192.168.1.5\ni:/ezap/rc/repeatRate=3\n");
    EXPECT_EQ(box.read("/var/etc/satellites.xml"), "<satellites/>\n");
    EXPECT_FALSE(box.exists("/var/tuxbox/config/enigma/satellites.xml"));
    EXPECT_EQ(box.read("/var/tuxbox/config/enigma/services"), "services of the user\n");
    EXPECT_EQ(box.read("/var/tuxbox/config/enigma/userbouquets.tv.epl"), "bouquet\n");
    // SetUp creates neither CJ_new nor CJ_out, so for these two the check is that no working file
    // stays behind.
    for (const char* gone : {"/bin/CJ_merge", "/bin/CJ_data", "/bin/CJ_old", "/bin/CJ_new", "/bin/CJ_out", "/bin/CJ_"})
        EXPECT_FALSE(box.exists(gone)) << gone;
}

TEST_P(CjMergeRun, WithoutItsOutputNothingChanges)
{
    // A folder stops even root from opening the path, which permission bits would not do.
    box.makeFolder("/bin/CJ_out");  // cannot be opened for writing
    RunResult r = box.run(GetParam(), "cj_merge");
    // Only the low eight bits of an exit status arrive, so -1 shows as 255.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(box.read(kConfig), "u:/elitedvb/network/ip=10.0.0.9\ni:/image/own=1\ns:/elitedvb/language=en\n");
    for (const char* kept : {"/bin/CJ_data", "/bin/CJ_old", "/bin/CJ_/satellites.xml", "/bin/CJ_/services"})
        EXPECT_TRUE(box.exists(kept)) << kept;
}

TEST_P(CjMergeRun, WithoutTheListTheConfigurationStays)
{
    box.remove("/bin/CJ_data");
    box.remove("/bin/CJ_/config");  // never carried over; it would stand in for the configuration
    RunResult r = box.run(GetParam(), "cj_merge");
    // A missing list is no failure: the user's files are still carried over and the folder is
    // removed, only the configuration is left alone.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(box.read(kConfig), "u:/elitedvb/network/ip=10.0.0.9\ni:/image/own=1\ns:/elitedvb/language=en\n");
    EXPECT_EQ(box.read("/var/tuxbox/config/enigma/services"), "services of the user\n");
    EXPECT_FALSE(box.exists("/bin/CJ_"));
}

INSTANTIATE_TEST_SUITE_P(Builds, CjMergeRun, ::testing::Values(Build::Host, Build::ReceiverSim, Build::Receiver),
                         [](const auto& info) {
                             // The suffix makes names such as
                             // Builds/CjMergeRun.MergesCopiesAndRemovesItself/Host, which a test
                             // filter can pick by build.
                             switch (info.param) {
                             case Build::Host: return "Host";
                             case Build::ReceiverSim: return "ReceiverSim";
                             default: return "Receiver";
                             }
                         });

}  // namespace
}  // namespace tkbox
