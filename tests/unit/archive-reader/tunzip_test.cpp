// TUnZip over archives built here and over damaged copies of the legacy archives: what is
// extracted, what is reported, and that a damaged backup never passes for a good one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>

#include <sys/resource.h>

#include "archive/tunzip.h"
#include "archive/zip_format.h"
#include "test_support.h"

namespace tk::archive::test {
namespace {

namespace fs = std::filesystem;

// Copies by the string's length and adds no closing NUL, so the size and CRC that storedEntry
// takes cover exactly the characters given.
Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Reproducible filler for the entries. The i / 251 term shifts the sequence, so it does not simply
// repeat every 256 bytes: byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1. A block written at
// the wrong place therefore changes the content and shows up in a comparison.
Bytes pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return b;
}

// One TUnZip run over a backup file written into its own folder.
class Extraction {
public:
    // Writes the archive and sets up the reader, but extracts nothing yet. A test can still change
    // the paths, prepare the output folder or lower a limit before it calls run(). An empty mask
    // list selects every entry.
    explicit Extraction(const Bytes& backup, std::vector<std::string> masks = {})
    {
        writeFile(work.path() / "backup.tkz", backup);
        unzip.SetArcName((work.path() / "backup.tkz").string());
        unzip.SetExtrPath((work.path() / "out").string());
        unzip.Files() = std::move(masks);
        // Both handlers capture this, so the object has to stay where it was built. TempDir cannot
        // be copied, which keeps Extraction from being copied or moved as well.
        unzip.OnError = [this](TZipBase&, const std::string& message) { messages.push_back(message); };
        unzip.OnProgress = [this](TZipBase&, std::int16_t percent) { progress.push_back(percent); };
    }
    bool run() { return ran = unzip.Extract(); }
    fs::path out() const { return work.path() / "out"; }
    // Sorted, because directory_iterator gives no fixed order and the tests compare whole lists. A
    // missing output folder counts as an empty one, since the constructor does not create it and
    // some runs never do.
    std::vector<std::string> outNames() const
    {
        std::vector<std::string> names;
        if (fs::is_directory(out()))
            for (const auto& item : fs::directory_iterator(out()))
                names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Files in the work folder besides the archive and the output folder.
    std::vector<std::string> strayNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(work.path()))
            if (item.path().filename() != "backup.tkz" && item.path().filename() != "out")
                names.push_back(item.path().filename().string());
        return names;
    }

    // Declared first and so destroyed last: the folder is removed only after unzip is gone.
    TempDir work;
    TUnZip unzip;
    std::vector<std::string> messages;
    std::vector<std::int16_t> progress;
    bool ran = false;
};

// The separator is added once and not doubled. An empty path stays empty; turning it into "/"
// would make the file system's root the target.
TEST(TUnZip, ExtrPathGetsItsSeparator)
{
    TUnZip unzip;
    unzip.SetExtrPath("/tmp/x");
    EXPECT_EQ(unzip.ExtrPath(), "/tmp/x/");
    unzip.SetExtrPath("/tmp/x/");
    EXPECT_EQ(unzip.ExtrPath(), "/tmp/x/");
    unzip.SetExtrPath("");
    EXPECT_EQ(unzip.ExtrPath(), "");
}

TEST(TUnZip, FlashBackupComesOutWithItsTimes)
{
    TestEntry cimg = storedEntry("cimg", pattern(70000));
    TestEntry jimg = storedEntry("jimg", pattern(20000));
    // DOS dates pack year - 1980, month and day into 7, 4 and 5 bits: 0x4A21 gives 37, 1 and 1.
    // cimg keeps the default stamp, so one time applied to both files would fail the test.
    jimg.date = 0x4A21;  // 2017-01-01
    jimg.time = 0x0000;
    Extraction x(buildArchive({cimg, jimg}));

    EXPECT_TRUE(x.run());
    EXPECT_FALSE(x.unzip.HadProblems());
    EXPECT_TRUE(x.messages.empty());
    EXPECT_EQ(x.outNames(), (std::vector<std::string>{"cimg", "jimg"}));
    EXPECT_EQ(readFile(x.out() / "cimg"), pattern(70000));
    EXPECT_EQ(readFile(x.out() / "jimg"), pattern(20000));
    for (const TestEntry* e : {&cimg, &jimg}) {
        const auto stamp = fs::last_write_time(x.out() / e->name);
        // The file clock may count from another epoch than the system clock, so the stamp is
        // converted before it is compared as whole seconds.
        const auto seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
        EXPECT_EQ(seconds, fromDosDateTime(e->date, e->time)) << e->name;
    }
}

// jimg matches both "jimg" and "*.*" in the second case and must still be extracted once. The
// folder alone could not show a second extraction, which would overwrite the first, but the
// progress list would hold a third event. "*.*" also has to match names without a dot.
TEST(TUnZip, MasksChooseEachEntryOnce)
{
    const Bytes backup = buildArchive({storedEntry("cimg", bytesOf("c")), storedEntry("jimg", bytesOf("j"))});
    struct Case {
        std::vector<std::string> masks;
        std::vector<std::string> extracted;
    };
    const Case cases[] = {
        {{}, {"cimg", "jimg"}},
        {{"jimg", "*.*"}, {"cimg", "jimg"}},
        {{"cimg"}, {"cimg"}},
        {{"*.x"}, {}},
    };
    for (const Case& c : cases) {
        Extraction x(backup, c.masks);
        EXPECT_TRUE(x.run());
        EXPECT_TRUE(x.messages.empty());
        EXPECT_EQ(x.outNames(), c.extracted) << c.masks.size();
        // Skipped entries raise no progress: one event per extracted one-byte entry.
        EXPECT_EQ(x.progress, std::vector<std::int16_t>(c.extracted.size(), 0));
    }
}

// Per entry, the handler hears the first compressed byte's value and then every change of
// 100 - Round(left / size × 100), left counting the bytes not yet handed out (that byte
// included): the per-byte values without their repeats.
TEST(TUnZip, ProgressReportsEachChangeOfTheValue)
{
    // The sizes 199, 200 and 201 lie around the rounding edge. For the last byte, 1 / 199 × 100 is
    // just above one half and rounds to 1, so that entry ends at 99. With 200 it is exactly one
    // half, which nearbyint takes to the even 0, so the entry ends at 100, as it does with 201.
    const std::vector<std::size_t> sizes = {1, 2, 3, 199, 200, 201, 1000, 65537, 654321};
    std::vector<TestEntry> entries;
    std::vector<std::int16_t> expected;
    for (const std::size_t size : sizes) {
        entries.push_back(storedEntry("e" + std::to_string(entries.size()), pattern(size)));
        // Starts afresh for each entry, so repeats are dropped within an entry but not across two.
        // The sizes 1, 2 and 3 give 0, then 0 and 50, then 0, 33 and 67, and all three zeros are
        // expected.
        std::vector<std::int16_t> values;
        for (std::size_t left = size; left >= 1; --left) {
            const auto v = static_cast<std::int16_t>(100 - std::nearbyint(double(left) / double(size) * 100));
            if (values.empty() || values.back() != v)
                values.push_back(v);
        }
        expected.insert(expected.end(), values.begin(), values.end());
    }
    Extraction x(buildArchive(entries));
    EXPECT_TRUE(x.run());
    EXPECT_TRUE(x.messages.empty());
    EXPECT_EQ(x.progress, expected);
}

TEST(TUnZip, RunsThatExtractNothing)
{
    // No entries at all: the header and an end record.
    Extraction empty(buildArchive({}));
    // 52 header bytes and the 22 bytes of an end record without a comment. That record is what
    // tells an empty archive from one cut off after its header.
    EXPECT_EQ(buildArchive({}).size(), 74u);
    EXPECT_TRUE(empty.run());
    EXPECT_TRUE(empty.messages.empty());
    EXPECT_FALSE(empty.unzip.HadProblems());
    EXPECT_TRUE(empty.outNames().empty());

    // A missing archive: true, nothing made, nothing said.
    Extraction missing(buildArchive({}));
    missing.unzip.SetArcName((missing.work.path() / "none.tkz").string());
    EXPECT_TRUE(missing.run());
    EXPECT_TRUE(missing.messages.empty());
    EXPECT_FALSE(fs::exists(missing.out()));

    // No folder to extract into: the run ends by an input/output error.
    Extraction noFolder(buildArchive({storedEntry("a", bytesOf("a"))}));
    noFolder.unzip.SetExtrPath("");
    EXPECT_FALSE(noFolder.run());
    EXPECT_TRUE(noFolder.messages.empty());
    EXPECT_TRUE(noFolder.unzip.HadProblems());
}

// The archive must be on disk before the limit drops, because the limit holds for the whole
// process and the backup itself is larger than 100000 bytes. Extraction's constructor sees to
// that.
TEST(TUnZip, AFailedWriteEndsTheRunWithFalse)
{
    Extraction x(buildArchive({storedEntry("a", bytesOf("first")), storedEntry("big", pattern(600000))}));
    // Files may grow to 100000 bytes only: the writes of "big" fail as on a full disk.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 100000;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the reader can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ran = x.run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The old handler returns only after the limit is lifted, and both happen before the checks,
    // so a failed expectation cannot leave later tests under the small limit.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ran);
    // An output failure is told by the return value and HadProblems(), not through OnError as a
    // damaged entry is.
    EXPECT_TRUE(x.messages.empty());
    EXPECT_TRUE(x.unzip.HadProblems());
    EXPECT_EQ(readFile(x.out() / "a"), bytesOf("first"));  // extracted before: stays
    // The part of "big" that fitted under the limit must not stay behind as if it were a whole
    // file.
    EXPECT_EQ(x.outNames(), std::vector<std::string>{"a"});
}

// Whatever stands in the folder under an entry's name is replaced by the entry's file;
// nothing is ever written where a link points.
TEST(TUnZip, LinksInTheFolderAreReplacedNotFollowed)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& place, const fs::path& outside)> make;
    };
    // Each case puts something else at the entry's place. The hard link shares its data with the
    // victim, so truncating the file in place would already destroy the victim. The plain file is
    // far longer than "entry b", so writing over it without replacing it would leave a visible
    // tail.
    const Case cases[] = {
        {"link to a file outside", [](const fs::path& p, const fs::path& o) { fs::create_symlink(o / "victim", p); }},
        {"link to nothing yet", [](const fs::path& p, const fs::path& o) { fs::create_symlink(o / "new", p); }},
        {"link to a folder outside", [](const fs::path& p, const fs::path& o) { fs::create_directory_symlink(o, p); }},
        {"hard link to a file outside", [](const fs::path& p, const fs::path& o) { fs::create_hard_link(o / "victim", p); }},
        {"plain file", [](const fs::path& p, const fs::path&) { writeFile(p, pattern(90000)); }},
    };
    for (const Case& c : cases) {
        Extraction x(buildArchive({storedEntry("b", bytesOf("entry b"))}));
        const fs::path outside = x.work.path() / "outside";
        fs::create_directories(outside);
        writeFile(outside / "victim", bytesOf("keep me"));
        // The folder has to exist before the run, because make() puts its link or file in there.
        fs::create_directory(x.out());
        c.make(x.out() / "b", outside);

        EXPECT_TRUE(x.run()) << c.what;
        EXPECT_TRUE(x.messages.empty()) << c.what;
        // is_symlink looks at the name itself. Without this check, content written through a link
        // would read back correctly just below.
        EXPECT_FALSE(fs::is_symlink(x.out() / "b")) << c.what;
        EXPECT_EQ(readFile(x.out() / "b"), bytesOf("entry b")) << c.what;
        EXPECT_EQ(readFile(outside / "victim"), bytesOf("keep me")) << c.what;
        EXPECT_FALSE(fs::exists(outside / "new")) << c.what;
        // With the link to a folder, a file moved or created "into" b would turn up here.
        EXPECT_FALSE(fs::exists(outside / "b")) << c.what;
    }
}

// A damaged entry between two good ones: reported, its file gone, the walk goes on.
TEST(TUnZip, DamagedEntriesAreReportedAndLeaveNoFile)
{
    struct Case {
        const char* what;
        TestEntry entry;
        std::string message;  // part of the first message, never empty
    };
    TestEntry flipped = storedEntry("b", pattern(5000));
    // Only the data changes. The header keeps the CRC and size of the intact bytes, so the CRC is
    // what gives the flip away.
    flipped.data[1234] ^= 0x40;
    TestEntry method9 = storedEntry("b", bytesOf("nine"));
    method9.method = 9;
    TestEntry cutShort = storedEntry("b", pattern(100));
    cutShort.data.resize(60);  // the header's CRC and size are of all 100 bytes
    TestEntry longName = storedEntry(std::string(300, 'n'), bytesOf("x"));
    TestEntry shrunkNonsense = storedEntry("b", pattern(64));
    shrunkNonsense.method = 1;
    // With flags 0 the stream opens with the tree of lengths. 0x00 announces a description of one
    // byte, and 0x30 gives four values a code of 1 bit, though only two such codes exist.
    TestEntry explodedNonsense = storedEntry("b", Bytes{0x00, 0x30, 0xFF, 0xFF});
    explodedNonsense.method = 6;
    explodedNonsense.size = 0x7FFFFFFF;
    TestEntry reducedNonsense = storedEntry("b", Bytes(40, 0xFF));
    reducedNonsense.method = 3;
    reducedNonsense.size = 0x7FFFFFFF;
    // Entries whose bytes and CRC agree but whose header states another size.
    TestEntry storedSize0 = storedEntry("b", pattern(300));
    storedSize0.size = 0;
    TestEntry storedSizeMax = storedEntry("b", pattern(300));
    storedSizeMax.size = 0x7FFFFFFF;
    // Codes of 9 bits, lowest bit first: 0x61 with the low bit of 0xC4 (0) is 97, 0xC4 >> 1 is 98,
    // and 0x8C >> 2 = 35 plus 64 from 0x01 is 99. The remaining 5 bits are zero padding.
    TestEntry shrunkAbc = storedEntry("b", Bytes{0x61, 0xC4, 0x8C, 0x01});  // "abc"
    shrunkAbc.method = 1;
    // The CRC belongs to the unpacked "abc", not to the four shrunk bytes, so it agrees after
    // decoding and only the size field is left to reveal the damage in the two copies below.
    shrunkAbc.crc = storedEntry("b", bytesOf("abc")).crc;
    TestEntry shrunkSize0 = shrunkAbc;
    shrunkSize0.size = 0;
    TestEntry shrunkSizeMax = shrunkAbc;
    shrunkSizeMax.size = 0x7FFFFFFF;

    const Case cases[] = {
        {"flipped stored byte", flipped, "has bad CRC"},
        {"unknown method", method9, "Unknown compress method (9) use on b ! Skip next..."},
        {"stored data cut short", cutShort, "has bad CRC"},
        {"name above 255 bytes", longName, "Jméno je chybné !"},
        {"shrunk stream of noise", shrunkNonsense, "Kód se jeví chybný !"},
        {"imploded tree that cannot be", explodedNonsense, "Chybný dekódovací strom !"},
        // The message names the damaged entry.
        {"reduced stream of noise claiming 2 GB", reducedNonsense, "/out/b "},
        {"stored, size field 0", storedSize0, "is damaged ! Skip next..."},
        {"stored, size field 0x7FFFFFFF", storedSizeMax, "is damaged ! Skip next..."},
        {"shrunk, size field 0", shrunkSize0, "is damaged ! Skip next..."},
        {"shrunk, size field 0x7FFFFFFF", shrunkSizeMax, "is damaged ! Skip next..."},
    };
    for (const Case& c : cases) {
        Extraction x(buildArchive({storedEntry("a", bytesOf("good a")), c.entry, storedEntry("c", bytesOf("good c"))}));
        // Damage in an entry does not make the run return false. A caller learns of it from
        // HadProblems() and the messages.
        EXPECT_TRUE(x.run()) << c.what;
        EXPECT_TRUE(x.unzip.HadProblems()) << c.what;
        ASSERT_FALSE(x.messages.empty()) << c.what;
        // find("") succeeds in any text, so an empty expected message would let the check below
        // pass whatever was reported.
        ASSERT_FALSE(c.message.empty()) << c.what;
        EXPECT_NE(x.messages.front().find(c.message), std::string::npos) << c.what << ": " << x.messages.front();
        EXPECT_EQ(x.outNames(), (std::vector<std::string>{"a", "c"})) << c.what;
        EXPECT_EQ(readFile(x.out() / "c"), bytesOf("good c")) << c.what;
    }
}

TEST(TUnZip, NamesThatAreNotBareAreSkipped)
{
    // Climbing paths, an absolute path, both kinds of separator, a drive prefix, and names that
    // stand for no file. The last one needs its explicit length, because a plain literal would end
    // at the NUL and become the harmless "b".
    const std::string hostile[] = {"../b", "../../b", "/tmp/b", "x/b", "x\\b", "C:b", "", ".", "..",
                                   std::string("b\0c", 3)};
    for (const std::string& name : hostile) {
        Extraction x(buildArchive({storedEntry(name, bytesOf("evil")), storedEntry("c", bytesOf("good c"))}));
        EXPECT_TRUE(x.run()) << name;
        EXPECT_TRUE(x.unzip.HadProblems()) << name;
        ASSERT_EQ(x.messages.size(), 1u) << name;
        EXPECT_NE(x.messages[0].find("Unsafe file name"), std::string::npos) << x.messages[0];
        EXPECT_EQ(x.outNames(), std::vector<std::string>{"c"}) << name;
        EXPECT_TRUE(x.strayNames().empty()) << name;
    }
}

TEST(TUnZip, ArchivesThatAreNotWhole)
{
    const Bytes good = buildArchive({storedEntry("a", pattern(3000)), storedEntry("b", pattern(3000))});
    struct Case {
        const char* what;
        Bytes backup;
        std::vector<std::string> extracted;
    };
    // Bytes 52 to 59 cover the first local header's signature and the fields after it. Entry "b"
    // behind it is intact, yet nothing may be extracted: the walk does not search for the next
    // header.
    Bytes garbage = good;
    for (std::size_t i = 52; i < 60; ++i)
        garbage[i] = 0x5A;
    // The first entry ends at 52 + 31 + 3000 = 3083, where 31 is a 30-byte local header and a
    // one-letter name. Byte 4000 therefore lies inside the data of "b", while "a" is complete and
    // stays extracted.
    Bytes truncatedInData(good.begin(), good.begin() + 4000);
    Bytes truncatedAfterEntry(good.begin(), good.begin() + 52 + 31 + 3000);
    Bytes headerOnly(good.begin(), good.begin() + 52);
    // A shrunk "abc" (codes 97, 98, 99) with its right CRC, but the header claims more
    // compressed bytes than the file holds.
    TestEntry shrunk = storedEntry("a", Bytes{0x61, 0xC4, 0x8C, 0x01});
    shrunk.method = 1;
    shrunk.size = 3;
    shrunk.crc = storedEntry("a", bytesOf("abc")).crc;
    Bytes cutWithRightCrc = buildArchive({shrunk});
    // Drops everything behind the four data bytes, so the file ends where the shrunk stream does.
    cutWithRightCrc.resize(52 + 31 + 4);
    // Offset 18 of a local header is the low byte of the compressed size: it now claims 10 bytes
    // where 4 follow. The data still decodes to "abc" with the right CRC, so only the early end of
    // the file can betray the cut.
    cutWithRightCrc[52 + 18] = 10;
    const Case cases[] = {
        {"garbage at byte 52", garbage, {}},
        {"cut inside the second entry", truncatedInData, {"a"}},
        {"cut after the first entry", truncatedAfterEntry, {"a"}},
        {"nothing after the header", headerOnly, {}},
        {"cut inside an entry whose CRC matches", cutWithRightCrc, {}},
    };
    for (const Case& c : cases) {
        Extraction x(c.backup);
        EXPECT_TRUE(x.run()) << c.what;
        EXPECT_TRUE(x.unzip.HadProblems()) << c.what;
        ASSERT_FALSE(x.messages.empty()) << c.what;
        // The complaint about the archive comes last, since an entry that was cut short may be
        // reported before it.
        EXPECT_EQ(x.messages.back(), "Hlava chybí nebo je poškozena u " + x.unzip.ArcName()) << c.what;
        EXPECT_EQ(x.outNames(), c.extracted) << c.what;
    }
}

// A flipped byte inside each kind of compressed stream of the legacy archives.
TEST(TUnZip, FlippedByteInEachLegacyStream)
{
    const fs::path fixtures = legacyFixtures();
    if (fixtures.empty())
        GTEST_SKIP() << "legacy archives not found (../shared/fixtures/legacy-zip)";
    struct Case {
        const char* archive;
        const char* entry;
    };
    const Case cases[] = {
        {"PKZ110ES.ZIP", "TEST.EXE"},  // shrunk
        {"PKZ80B1.ZIP", "TEST.EXE"},   // reduced, factor 1
        {"PKZ80B4.ZIP", "TEST.PCX"},   // reduced, factor 4
        {"PKZ110EI.ZIP", "TEST.EXE"},  // imploded
        {"implode-variants/implode11.zip", "sample.txt"},
    };
    for (const Case& c : cases) {
        Bytes backup = asBackup(readFile(fixtures / c.archive));
        // The places are offsets into the backup, counted with its 52-byte header, so they have to
        // be taken from this copy and not from the bare ZIP file.
        const auto places = entryPlaces(backup);
        const auto place = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.name == c.entry; });
        ASSERT_NE(place, places.end()) << c.archive;
        // Half of the compressed size lands inside the stream, clear of the headers, so the entry
        // is still found and its decoder has to cope with the flipped bit.
        backup[place->dataOffset + place->compressedSize / 2] ^= 0x10;

        Extraction x(backup);
        EXPECT_TRUE(x.run()) << c.archive;
        EXPECT_TRUE(x.unzip.HadProblems()) << c.archive;
        EXPECT_FALSE(x.messages.empty()) << c.archive;
        const auto names = x.outNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), c.entry), 0) << c.archive;
        EXPECT_EQ(names.size(), places.size() - 1) << c.archive;  // the walk went on
    }
}

}  // namespace
}  // namespace tk::archive::test
