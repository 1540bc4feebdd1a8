// The writer gives up shrinking an entry once its shrunk bytes have reached the entry's size:
// the entry is stored then, whatever the rest of the file holds. The archives must be the
// ones the writer makes when it shrinks every entry to its end (ShrinkToEnd), and, where the
// input is fixed here, the ones it made before it could stop early (their CRC-32 and size).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include <utime.h>

#include "archive/zip_format.h"
#include "sample_data.h"
#include "writer_fixture.h"

using namespace tk::archive;
using namespace tk::archive::testing;

namespace {

class ShrinkCutoff : public WriterTest {
protected:
    // Archives `before`, which becomes `after` once the writer has read its first block: into
    // archives[1] by the writer that shrinks to the end, into archives[0] by the one that may
    // stop. `afterRun` (when set) looks at each run's archive g.tkz, told which writer made it.
    // Both runs see one modification time: the archive carries it, and the runs may fall on
    // either side of a two-second step of its DOS time.
    void archiveGrowingFile(const Bytes& before, const Bytes& after, Bytes (&archives)[2],
                            const std::function<void(bool toEnd)>& afterRun = {})
    {
        const auto putAt = [this](const Bytes& bytes) {
            put("img", bytes);
            utimbuf when{1083827290, 1083827290};
            ASSERT_EQ(::utime(path("img").c_str(), &when), 0);
        };
        for (const bool toEnd : {true, false}) {
            putAt(before);
            bool done = false;
            zip.OnProgress = [&](TZipBase&, std::int16_t) {
                if (!done) {  // the first block has been read
                    done = true;
                    putAt(after);
                }
            };
            zip.ShrinkToEnd = toEnd;
            ASSERT_TRUE(zip.Compress(path("g.tkz"), {path("img")}, ""));
            archives[toEnd] = get("g.tkz");
            if (afterRun)
                afterRun(toEnd);
        }
    }
};

Bytes noiseThenZeros(std::size_t noise, std::size_t zeros)
{
    Bytes b = sample::incompressible(noise, 21);
    b.resize(noise + zeros, 0);
    return b;
}

// The data of the benchmarks, at smaller sizes: an image tar of noise, firmware, a jffs2 dump,
// a cramfs image; and noise with a tail that shrinks, stored all the same.
TEST_F(ShrinkCutoff, ArchivesOfTheBenchmarkDataStayByteForByte)
{
    struct Kind {
        const char* name;
        Bytes bytes;
        std::uint16_t method;
        std::uint32_t archiveCrc;  // TZ=UTC, file time 2004-05-06 07:08:10; 0: not fixed here
        std::size_t archiveSize;
    };
    setenv("TZ", "UTC0", 1);
    tzset();
    std::vector<Kind> kinds = {
        {"tar", sample::incompressible(3 * 1024 * 1024, 7), kMethodStored, 0xa659acc8, 3145884},
        {"firmware", sample::mixedBinary(4000000), kMethodShrunk, 0xc4dc9978, 2267197},
        {"jimg", sample::jffs2Dump(), kMethodShrunk, 0xd8938642, 121630},
        {"tail", noiseThenZeros(1000000, 200000), kMethodStored, 0xa41d64da, 1200158},
    };
    // Its owners and mkfs.cramfs's version are part of the image: no fixed CRC.
    const Bytes cramfs = sample::cramfsImage(dir_);
    if (!cramfs.empty())
        kinds.push_back({"cimg", cramfs, kMethodShrunk, 0, 0});
    else
        ADD_FAILURE() << "mkfs.cramfs is not available: no cramfs image in the table";

    for (const Kind& kind : kinds) {
        put(kind.name, kind.bytes);
        utimbuf when{1083827290, 1083827290};
        ASSERT_EQ(::utime(path(kind.name).c_str(), &when), 0);
        zip.ShrinkToEnd = true;
        ASSERT_TRUE(zip.Compress(path("whole.tkz"), {path(kind.name)}, "")) << kind.name;
        zip.ShrinkToEnd = false;
        ASSERT_TRUE(zip.Compress(path("cut.tkz"), {path(kind.name)}, "")) << kind.name;

        const Bytes archive = get("cut.tkz");
        EXPECT_TRUE(archive == get("whole.tkz")) << kind.name;
        const auto entries = entriesOf(archive);
        ASSERT_EQ(entries.size(), 1u) << kind.name;
        EXPECT_EQ(entries[0].method, kind.method) << kind.name;
        if (kind.archiveCrc != 0) {
            EXPECT_EQ(crc32Update(0, archive.data(), archive.size()), kind.archiveCrc) << kind.name;
            EXPECT_EQ(archive.size(), kind.archiveSize) << kind.name;
        }
    }
    EXPECT_TRUE(messages.empty());
}

// A file that grows after the shrinking stopped may shrink after all: noise that becomes
// mostly zeros while it is read is shrunk whole, as the writer that never stops shrinks it.
TEST_F(ShrinkCutoff, FileThatGrowsAfterTheStopIsShrunkWhole)
{
    const Bytes noise = sample::incompressible(200000, 4);
    Bytes grown = noise;
    grown.resize(2200000, 0);
    Bytes archives[2];
    ASSERT_NO_FATAL_FAILURE(archiveGrowingFile(noise, grown, archives));
    EXPECT_TRUE(archives[0] == archives[1]);
    const auto entries = entriesOf(archives[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].method, kMethodShrunk);
    EXPECT_EQ(entries[0].uncompressed, grown.size());
    if (haveUnzip()) {
        EXPECT_TRUE(unzipEntry(path("g.tkz"), "img") == grown);
    }
    EXPECT_TRUE(messages.empty());
}

// Noise shrinks to about 1.6 times its size: the 32 MB held in memory have gone to the archive
// (at about 20 MB read) before the shrunk bytes reach the 36 MB the file had when it was opened.
// The file has grown by then, so the entry is shrunk again from its start over those bytes: the
// archive must be the one the writer that never stops makes, ending with its end record.
TEST_F(ShrinkCutoff, FileThatGrowsAfterShrunkBytesWentToTheArchiveIsShrunkWhole)
{
    const Bytes noise = sample::incompressible(36u << 20, 5);
    Bytes grown = noise;
    grown.resize(noise.size() + (32u << 20), 0);  // so that it shrinks after all
    Bytes archives[2];
    ASSERT_NO_FATAL_FAILURE(archiveGrowingFile(noise, grown, archives, [this](bool toEnd) {
        if (haveUnzip()) {
            std::string said;
            EXPECT_TRUE(unzipTests(path("g.tkz"), &said)) << (toEnd ? "to the end: " : "stopped: ") << said;
        }
    }));
    EXPECT_EQ(archives[0].size(), archives[1].size());
    EXPECT_TRUE(archives[0] == archives[1]);
    const auto entries = entriesOf(archives[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].method, kMethodShrunk);
    EXPECT_EQ(entries[0].uncompressed, grown.size());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
