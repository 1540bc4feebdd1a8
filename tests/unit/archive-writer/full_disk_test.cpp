#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "archive/messages.h"
#include "sample_data.h"
#include "writer_fixture.h"

using namespace tk::archive;
using namespace tk::archive::testing;

namespace {

using TZipFullDisk = WriterTest;

// The run happens in a child process whose file size limit is too small for the archive: the
// write fails as on a full disk.
TEST_F(TZipFullDisk, OldArchiveSurvivesAFullDisk)
{
    const Bytes old = sample::text(4000);
    put("backup.tkz", old);
    put("cimg", sample::incompressible(300000));
    const auto before = folderListing();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 0;
        try {
            zip.Compress(path("backup.tkz"), {path("cimg")}, "");
            code = 10;
        } catch (const EInOutError& e) {
            code = e.ErrorCode == kIoDiskFull ? 0 : 11;
        } catch (...) {
            code = 12;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no error, 11: other code, 12: other exception";
    EXPECT_EQ(get("backup.tkz"), old);
    EXPECT_EQ(folderListing(), before);
}

}  // namespace
