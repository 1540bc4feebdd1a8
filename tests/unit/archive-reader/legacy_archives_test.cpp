// Archives made by the original DOS tools, read as backup files: every entry of every method
// must come out as the stored copy of the same file.
#include <gtest/gtest.h>

#include "archive/bitstream.h"
#include "archive/explode.h"
#include "archive/unreduce.h"
#include "archive/unshrink.h"
#include "archive/zip_format.h"
#include "test_support.h"

namespace tk::archive::test {
namespace {

namespace fs = std::filesystem;

// The parameter is the path of one archive below the fixtures folder.
class LegacyArchive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        fixtures_ = legacyFixtures();
        // A skip in SetUp keeps the test body from running, so the bodies use fixtures_ without
        // testing it again.
        if (fixtures_.empty())
            GTEST_SKIP() << "legacy archives not found (../shared/fixtures/legacy-zip)";
    }
    fs::path fixtures_;
};

// The stored archive, extracted once for all cases.
const TempDir& storedCopies(const fs::path& fixtures)
{
    // Static, so the folder stays for all cases and is removed when the program ends.
    static TempDir stored;
    static bool done = false;
    // Only the first completed call extracts; later calls ignore their argument. A readFile that
    // throws leaves done false, so the next case tries again, but a failed expectation does not.
    if (!done) {
        TempDir work;
        writeFile(work.path() / "stored.tkz", asBackup(readFile(fixtures / "PKZ204E0.ZIP")));
        const RunResult run = extractFile(work.path() / "stored.tkz", stored.dir());
        EXPECT_FALSE(run.problem);
        done = true;
    }
    return stored;
}

TEST_P(LegacyArchive, EveryEntryEqualsTheStoredCopy)
{
    const fs::path zip = fixtures_ / GetParam();
    const TempDir& stored = storedCopies(fixtures_);
    TempDir work, out;
    writeFile(work.path() / "backup.tkz", asBackup(readFile(zip)));

    const RunResult run = extractFile(work.path() / "backup.tkz", out.dir());

    EXPECT_FALSE(run.problem);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    // The variants hold two sample files that are not compared with the stored copies: for them
    // the names and a run without problems are the whole check.
    const bool variant = std::string(GetParam()).starts_with("implode-variants");
    if (variant) {
        EXPECT_EQ(out.names(), (std::vector<std::string>{"sample.bin", "sample.txt"}));
        return;
    }
    // Fatal on purpose: with a name missing, readFile below would throw instead of showing the
    // difference.
    ASSERT_EQ(out.names(), stored.names());
    for (const std::string& name : stored.names())
        EXPECT_EQ(readFile(out.path() / name), readFile(stored.path() / name)) << name;
}

// Files are written in large blocks: every piece a decoder hands on, but the last, is a block.
TEST_F(LegacyArchive, DecodersHandOnTheirOutputInBlocks)
{
    struct PieceSizes : ByteSink {
        std::vector<std::size_t> sizes;
        void write(const std::uint8_t*, std::size_t size) override { sizes.push_back(size); }
    };
    // One archive for each branch of the decoder choice below: shrunk, reduced and imploded.
    for (const char* archive : {"PKZ110ES.ZIP", "PKZ80B1.ZIP", "PKZ110EI.ZIP"}) {
        const Bytes backup = asBackup(readFile(fixtures_ / archive));
        bool found = false;
        for (const EntryPlace& place : entryPlaces(backup)) {
            if (place.name != "TEST.EXE")
                continue;
            found = true;
            LocalHeader h;
            // EntryPlace carries neither flags nor the unpacked size, so the header is decoded
            // again. Stepping back 30 fixed bytes and the name reaches its start only when the
            // entry has no extra field.
            ASSERT_TRUE(LocalHeader::decode(backup.data() + place.dataOffset - 30 - place.name.size(), h));
            MemorySource source(std::span(backup.data() + place.dataOffset, place.compressedSize));
            BitReader in(source);
            PieceSizes sink;
            const auto size = static_cast<std::int64_t>(h.fields.uncompressedSize);
            // Methods other than 1 and 6 go to unreduce, which also needs the method number;
            // unshrink is given no size.
            const Damage damage = place.method == 1 ? unshrink(in, sink)
                                  : place.method == 6 ? explode(in, sink, h.fields.flags, size)
                                                      : unreduce(in, sink, place.method, size);
            EXPECT_EQ(damage, Damage::Ok) << archive;
            // With three pieces or more, at least two are left for the loop, which leaves out the
            // last one.
            ASSERT_GT(sink.sizes.size(), 2u) << archive;
            for (std::size_t i = 0; i + 1 < sink.sizes.size(); ++i)
                EXPECT_GE(sink.sizes[i], kOutputBlock) << archive << " piece " << i;
        }
        // Without this an archive lacking TEST.EXE would pass with nothing checked.
        EXPECT_TRUE(found) << archive;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LegacyArchive,
                         ::testing::Values("PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP",
                                           "PKZ110EI.ZIP", "PKZ110ES.ZIP", "implode-variants/implode00.zip",
                                           "implode-variants/implode01.zip", "implode-variants/implode10.zip",
                                           "implode-variants/implode11.zip"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "implode-variants/implode00.zip" becomes
                             // "implode_variants_implode00_zip".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tk::archive::test
