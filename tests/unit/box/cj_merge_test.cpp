// The settings merge on plain files: which lines of the image's own configuration stay,
// which come from the previous system, how lines are cut, and a merged file that cannot
// be written whole.
#include "cj_merge/merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace box {
namespace {

constexpr const char* kShippedList = TK_CJ_DATA;

// One set of input files and the exact output it must give: own is the image's configuration, old
// that of the previous system.
struct MergeCase {
    const char* name;
    std::string prefixes;  // "<missing>" for no file
    std::string own;
    std::string old;
    std::string merged;
};

// Given as a file's content, it makes put() return a path without creating the file.
const std::string kMissing = "<missing>";

// GoogleTest prints the parameter through this; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const MergeCase& c) { return os << c.name; }

// Serves both TEST_P and TEST_F tests; GetParam() may be called only in the former. File names
// begin with a slash because they are appended to dir as they are.
class MergeTest : public ::testing::TestWithParam<MergeCase> {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tk-cjmerge-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so each file name a test creates has to be in this
        // list.
        for (const char* f : {"/data", "/new", "/old", "/out"})
            ::unlink((dir + f).c_str());
        ::rmdir(dir.c_str());
    }
    std::string put(const char* name, const std::string& content)
    {
        std::string path = dir + name;
        // The temporary stream is closed at the end of the statement, so the content is written
        // before the path is handed out.
        if (content != kMissing)
            std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string read(const char* name)
    {
        std::ifstream f(dir + name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir;
    std::unique_ptr<PrefixTable> table = std::make_unique<PrefixTable>();
};

TEST_P(MergeTest, MergesTheListedKeys)
{
    const MergeCase& c = GetParam();
    std::string data = put("/data", c.prefixes), own = put("/new", c.own), old = put("/old", c.old);
    int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    EXPECT_EQ(mergeConfig({data.c_str(), own.c_str(), old.c_str()}, out, *table), MergeEnd::Merged);
    ::close(out);
    EXPECT_EQ(read("/out"), c.merged);
}

const std::string kIp = "u:/elitedvb/network/ip";
// Two prefixes, the second ended by the end of the file instead of a line feed.
const std::string kList = kIp + "\ni:/ezap/rc/";

// The output holds the own lines that match no prefix, in their order, then the old lines that
// match one. In the first case a=1 and b=2 stay, ip=own is dropped, ip=old is appended, and c=3 is
// left behind because it is unlisted. An empty line in the list is a prefix of every line, so
// there the own line goes and both old ones come. A line of 801 characters is cut after 799, and
// the rest becomes a line of its own.
INSTANTIATE_TEST_SUITE_P(Cases, MergeTest, ::testing::Values(
    MergeCase{"KeyFromOldReplacesOwn", kList,
              "i:/a=1\nu:/elitedvb/network/ip=own\ni:/b=2\n", "u:/elitedvb/network/ip=old\ni:/c=3\n",
              "i:/a=1\ni:/b=2\nu:/elitedvb/network/ip=old\n"},
    MergeCase{"ListedKeyMissingFromOldIsDropped", kList, "u:/elitedvb/network/ip=own\ni:/a=1\n", "i:/c=3\n",
              "i:/a=1\n"},
    MergeCase{"PrefixMatchesPastTheKey", kList, "u:/elitedvb/network/ipv6=own\n", "u:/elitedvb/network/ipx=old\n",
              "u:/elitedvb/network/ipx=old\n"},
    MergeCase{"BranchPrefix", kList, "i:/ezap/rc/repeatRate=1\ni:/ezap/osd=2\n", "i:/ezap/rc/style=3\n",
              "i:/ezap/osd=2\ni:/ezap/rc/style=3\n"},
    MergeCase{"EmptyPrefixMatchesEverything", kIp + "\n\ni:/x", "i:/a=1\n", "i:/b=2\nq:/c=3\n",
              "i:/b=2\nq:/c=3\n"},
    MergeCase{"TabEndsTheLineCarriageReturnStays", kList, "i:/a=1\tcomment\ni:/b=2\r\n", "",
              "i:/a=1\ni:/b=2\r\n"},
    MergeCase{"LastLineWithoutLineFeed", kList, "i:/a=1", "u:/elitedvb/network/ip=old", "i:/a=1\nu:/elitedvb/network/ip=old\n"},
    MergeCase{"LongLineComesOutInPieces", kList, std::string(799, 'x') + "yz\n", "",
              std::string(799, 'x') + "\nyz\n"},
    MergeCase{"NoOwnConfiguration", kList, kMissing, "u:/elitedvb/network/ip=old\ni:/c=3\n",
              "u:/elitedvb/network/ip=old\n"},
    MergeCase{"NoOldConfiguration", kList, "u:/elitedvb/network/ip=own\ni:/a=1\n", kMissing, "i:/a=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The list file is never created, so the run has to end before anything reaches the output.
TEST_F(MergeTest, WithoutTheListNothingIsMerged)
{
    std::string own = put("/new", "i:/a=1\n"), old = put("/old", "i:/b=2\n");
    int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(mergeConfig({(dir + "/data").c_str(), own.c_str(), old.c_str()}, out, *table), MergeEnd::NoPrefixes);
    ::close(out);
    EXPECT_EQ(read("/out"), "");
}

TEST_F(MergeTest, OutputThatTakesNothingIsAFailedWrite)
{
    std::string data = put("/data", kList), own = put("/new", "i:/a=1\n"), old = put("/old", "");
    // Each write to /dev/full fails with ENOSPC. The unlisted own line i:/a=1 makes sure that the
    // merge has something to write.
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(mergeConfig({data.c_str(), own.c_str(), old.c_str()}, full, *table), MergeEnd::WriteFailed);
    ::close(full);
}

TEST_F(MergeTest, ShippedListAndTableLimits)
{
    ASSERT_TRUE(table->load(kShippedList));
    EXPECT_EQ(table->size(), 32u);
    // matches() counts the prefixes a line begins with, so the result can be more than 1.
    EXPECT_EQ(table->matches("s:/elitedvb/language=de"), 1u);
    EXPECT_EQ(table->matches("i:/elitedvb/video/pin8x"), 1u);
    EXPECT_EQ(table->matches("u:/elitedvb/network/hostname"), 0u);

    // A list longer than the table fills it and no more; a prefix line of more than 199
    // bytes is read as two prefixes, and a line beginning with both matches twice.
    std::string many = std::string(250, 'p') + "\n";
    // Together with the two pieces of the long line this offers 902 prefixes; load() must still
    // succeed when the table is full.
    for (int i = 0; i < 900; ++i)
        many += "k" + std::to_string(i) + "\n";
    ASSERT_TRUE(table->load(put("/data", many).c_str()));
    EXPECT_EQ(table->size(), PrefixTable::kCapacity);
    // The 250 characters are split into prefixes of 199 and 51. A line of 199 begins with both, a
    // line of 60 only with the shorter one.
    EXPECT_EQ(table->matches(std::string(199, 'p').c_str()), 2u);
    EXPECT_EQ(table->matches(std::string(60, 'p').c_str()), 1u);
}

}  // namespace
}  // namespace box
