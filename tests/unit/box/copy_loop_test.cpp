// The shared copy loop with read-back, on plain files: every chunk is compared, and a
// chunk that does not read back equal is reported and written again, up to a limit.
#include "common/flash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace box {
namespace {

class CopyLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tk-copyloop-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        for (const char* f : {"/src", "/dst", "/other", "/out"})
            ::unlink((dir + f).c_str());
        ::rmdir(dir.c_str());
    }
    int file(const char* name, const std::string& content)
    {
        int fd = ::open((dir + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::lseek(fd, 0, SEEK_SET);
        return fd;
    }
    // Runs the loop with standard output caught.
    CopyEnd copy(const CopyPhase& phase, uint32_t chunk)
    {
        int out = file("/out", "");
        int saved = ::dup(1);
        ::dup2(out, 1);
        ChunkBuffer buffer(chunk), verify(chunk);
        CopyEnd end = copyChunks(phase, buffer, &verify);
        ::dup2(saved, 1);
        ::close(saved);
        ::lseek(out, 0, SEEK_SET);
        char buf[4096];
        ssize_t n = ::read(out, buf, sizeof buf);
        output.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
        ::close(out);
        return end;
    }
    std::string dir;
    std::string output;
};

TEST_F(CopyLoopTest, EveryChunkReadBackEqualIsReportedOk)
{
    int src = file("/src", std::string(4000, 'a'));
    int dst = file("/dst", "");
    int ver = ::open((dir + "/dst").c_str(), O_RDWR);
    EXPECT_EQ(copy({"RecW", 4000, src, dst, ver}, 1000), CopyEnd::Complete);
    EXPECT_EQ(output, "--- RecW  25 % - OK\n--- RecW  50 % - OK\n--- RecW  75 % - OK\n--- RecW 100 % - OK\n");
    for (int fd : {src, dst, ver})
        ::close(fd);
}

TEST_F(CopyLoopTest, ChunkThatNeverReadsBackEqualIsRewrittenThenGivenUp)
{
    int src = file("/src", std::string(2000, 'a'));
    int dst = file("/dst", "");
    int ver = file("/other", std::string(2000, 'z'));  // reads back something else
    EXPECT_EQ(copy({"Wr", 2000, src, dst, ver, 2}, 1000), CopyEnd::VerifyGaveUp);
    // The same percentage each time: the chunk is counted, then taken back and rewritten.
    EXPECT_EQ(output, "*** Wr  50 % - VERIFY ERROR!\n*** Wr  50 % - VERIFY ERROR!\n*** Wr  50 % - VERIFY ERROR!\n");
    EXPECT_EQ(::lseek(src, 0, SEEK_CUR), 1000) << "the last attempt's chunk is read, not more";
    for (int fd : {src, dst, ver})
        ::close(fd);
}

TEST_F(CopyLoopTest, FailedWriteEndsTheLoop)
{
    int src = file("/src", std::string(2000, 'a'));
    int dst = ::open((dir + "/src").c_str(), O_RDONLY);  // cannot be written
    EXPECT_EQ(copy({"Bkj", 2000, src, dst}, 1000), CopyEnd::WriteFailed);
    EXPECT_EQ(output, "");
    ::close(src);
    ::close(dst);
}

// The erase loop of the simulated flash: a progress line before each block (never 100),
// and the blocks filled with 0xFF, the last one only as far as the device reaches.
TEST_F(CopyLoopTest, EraseReportsEachBlockBeforeErasingIt)
{
    int dev = file("/dst", std::string(0x70000, 'x'));
    int out = file("/out", "");
    int saved = ::dup(1);
    ::dup2(out, 1);
    eraseBlocks(dev, {0x70000, 0x20000}, "RejX", "JFFS ERASE FAILURE!");
    ::dup2(saved, 1);
    ::close(saved);
    char buf[256] = {};
    EXPECT_GT(::pread(out, buf, sizeof buf - 1, 0), 0);
    EXPECT_STREQ(buf, "--- RejX   0 %\n--- RejX  28 %\n--- RejX  57 %\n--- RejX  85 %\n");
    std::string content(0x70000, '\0');
    EXPECT_EQ(::pread(dev, content.data(), content.size() + 1, 0), 0x70000);
    EXPECT_EQ(content, std::string(0x70000, '\xff'));
    ::close(out);
    ::close(dev);
}

}  // namespace
}  // namespace box
