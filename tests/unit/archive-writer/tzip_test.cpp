/*
 * Runs the archive writer on sample files in a scratch folder and checks the archive it leaves,
 * the progress values it reports and the messages it gives. A test puts its inputs on disk with
 * put(), calls zip.Compress() with a file list or a base folder, then reads the result back
 * through entriesOf() or the external unzip. The zip and messages members live as long as one
 * test, so repeated Compress() calls in a test also run on what the earlier ones left. Some
 * progress handlers serve as hooks that change an input file in the middle of a run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "archive/messages.h"
#include "archive/zip_format.h"
#include "sample_data.h"
#include "writer_fixture.h"

using namespace tk::archive;
using namespace tk::archive::testing;

namespace {

using TZipWriter = WriterTest;

// Fills the fields that go in front of the ZIP part. The signature is copied as 16 characters
// without a terminating null; the blank name and zero size account for the 36 zero bytes from
// offset 16 to 51.
void setFlashHeader(TZip& zip)
{
    std::memcpy(zip.Signature.data(), kFlashBackupSignature, 16);
    zip.ImageName.fill(0);
    zip.ImageSize = 0;
}

// The offsets follow from the record sizes. The ZIP part starts at 52; a 30-byte local header and
// a 4-letter name put the cimg data at 86, and 86 + 6291456 = 6291542 is the jimg header. Another
// 34 bytes and 1835008 of data lead to the central directory at 8126584. Its two records of 46 + 4
// bytes and the 22-byte end record bring the total to 8126706. jimg is listed first, but cimg
// comes first in the archive because entries are sorted by name.
TEST_F(TZipWriter, FlashBackupOfTwoStoredDumpsHasItsExactLayout)
{
    put("tmp/jimg", sample::incompressible(1835008, 2));
    put("tmp/cimg", sample::incompressible(6291456, 3));
    setFlashHeader(zip);
    ASSERT_TRUE(zip.Compress(path("flash.tkz"), {path("tmp/jimg"), path("tmp/cimg")}, ""));
    EXPECT_TRUE(messages.empty());

    const Bytes a = get("flash.tkz");
    ASSERT_EQ(a.size(), 8126706u);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 16), "TUNERKEEPER FBKP");
    EXPECT_TRUE(std::all_of(a.begin() + 16, a.begin() + 52, [](std::uint8_t b) { return b == 0; }));
    const auto entries = entriesOf(a);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "cimg");
    EXPECT_EQ(entries[0].headerOffset, 52u);
    EXPECT_EQ(entries[1].name, "jimg");
    EXPECT_EQ(entries[1].headerOffset, 6291542u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.method, kMethodStored) << e.name;
        EXPECT_EQ(e.compressed, e.uncompressed) << e.name;
    }
    EXPECT_EQ(getLe32(a.data() + 8126584), kCentralRecordSignature);
    EXPECT_EQ(getLe32(a.data() + 8126634), kCentralRecordSignature);
    EXPECT_EQ(getLe32(a.data() + 8126684), kEndRecordSignature);
    // Offsets 12 and 16 of the end record hold the size of the central directory, 2 × 50, and its
    // position. The position counts from the start of the file, so it includes the 52 bytes in
    // front.
    EXPECT_EQ(getLe32(a.data() + 8126684 + 12), 100u);
    EXPECT_EQ(getLe32(a.data() + 8126684 + 16), 8126584u);
    // Stored data sits right after the name.
    EXPECT_TRUE(std::equal(a.begin() + 86, a.begin() + 86 + 6291456, get("tmp/cimg").begin()));

    // The header fields stay: a second run without new values writes the same archive.
    ASSERT_TRUE(zip.Compress(path("again.tkz"), {path("tmp/jimg"), path("tmp/cimg")}, ""));
    EXPECT_EQ(get("again.tkz"), a);
}

// Each row pairs a content with the method its entry must carry: the empty, tiny and
// incompressible inputs are stored, the others shrunk. All of them go into one archive, so a wrong
// size in one entry would also disturb the entries after it.
TEST_F(TZipWriter, InfoZipReadsBackEveryKindOfInput)
{
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    struct Input {
        std::string name;
        Bytes bytes;
        std::uint16_t method;
    };
    std::vector<Input> inputs = {
        {"empty", {}, kMethodStored},
        {"one", {'x'}, kMethodStored},
        {"three", {'a', 'b', 'c'}, kMethodStored},
        {"settings.txt", sample::text(200000), kMethodShrunk},
        {"firmware.bin", sample::mixedBinary(8000000), kMethodShrunk},
        {"noise", sample::incompressible(6 * 1024 * 1024), kMethodStored},
        {"jimg", sample::jffs2Dump(), kMethodShrunk},
    };
    // An empty result means that no image could be made. ADD_FAILURE marks the test as failed but
    // lets it go on, so the other inputs are still checked.
    const Bytes cramfs = sample::cramfsImage(dir_);
    if (!cramfs.empty())
        inputs.push_back({"cimg", cramfs, kMethodShrunk});
    else
        ADD_FAILURE() << "mkfs.cramfs is not available: no cramfs image in the table";

    std::vector<std::string> list;
    for (const auto& in : inputs) {
        put("in/" + in.name, in.bytes);
        list.push_back(path("in/" + in.name));
    }
    ASSERT_TRUE(zip.Compress(path("all.tkz"), list, ""));
    EXPECT_TRUE(messages.empty());

    std::string report;
    EXPECT_TRUE(unzipTests(path("all.tkz"), &report)) << report;
    const auto entries = entriesOf(get("all.tkz"));
    ASSERT_EQ(entries.size(), inputs.size());
    for (const auto& in : inputs) {
        // Entries come back sorted by name, not in table order, so each input is looked up by its
        // name.
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const EntryView& v) { return v.name == in.name; });
        ASSERT_NE(e, entries.end()) << in.name;
        EXPECT_EQ(e->method, in.method) << in.name;
        EXPECT_EQ(e->uncompressed, in.bytes.size()) << in.name;
        EXPECT_TRUE(unzipEntry(path("all.tkz"), in.name) == in.bytes) << in.name;
    }
}

// The value is counted per file: n is 2 at the first byte and is divided by that file's own size.
// For eight, 3/8 gives 37.5 and becomes 38, 5/8 gives 62.5 and becomes 62, and the last step, 9/8,
// gives 112.5 and becomes 112. The single byte of one reports 2/1, which is 200.
TEST_F(TZipWriter, ProgressCountsOneAheadAndRoundsHalvesToEven)
{
    put("one", {'x'});
    put("eight", Bytes(8, 'e'));
    put("empty", {});
    std::vector<int> seen;
    zip.OnProgress = [&](TZipBase&, std::int16_t p) { seen.push_back(p); };
    ASSERT_TRUE(zip.Compress(path("p.tkz"), {path("one"), path("eight"), path("empty")}, ""));
    // Sorted: eight, empty (no event), one.
    EXPECT_EQ(seen, (std::vector<int>{25, 38, 50, 62, 75, 88, 100, 112, 200}));
}

// The handler hears the first byte's value and then every change of Round(n / S × 100),
// n running one ahead of the bytes read: the per-byte values without their repeats.
TEST_F(TZipWriter, ProgressReportsEveryChangeOfTheValue)
{
    // Small sizes skip values (size 3 gives 67, 100, 133), while large ones hold the same value
    // over many bytes and so show whether repeats are dropped.
    for (const std::size_t size : {1u, 2u, 3u, 199u, 200u, 201u, 10240u, 10241u, 30727u, 654321u}) {
        put("f", sample::text(size));
        std::vector<int> expected;
        for (std::size_t n = 2; n <= size + 1; ++n) {
            // nearbyint rounds halves to even in the default rounding mode; std::round would turn
            // 62.5 into 63.
            const int v = static_cast<int>(std::nearbyint(double(n) / double(size) * 100));
            if (expected.empty() || expected.back() != v)
                expected.push_back(v);
        }
        std::vector<int> seen;
        zip.OnProgress = [&](TZipBase&, std::int16_t p) { seen.push_back(p); };
        ASSERT_TRUE(zip.Compress(path("p.tkz"), {path("f")}, ""));
        EXPECT_EQ(seen, expected) << size;
    }
}

// Entries carry the bare file name, so a/cimg and b/cimg collide and one remains. The archive's
// own name is recognised without regard to case: Backup.TKZ is an existing file and BACKUP.tkz was
// never created, yet neither one is packed or reported.
TEST_F(TZipWriter, FileListIsSortedDeduplicatedAndLeavesTheArchiveOut)
{
    put("a/jimg", Bytes(100, 'j'));
    put("a/cimg", Bytes(50, 'c'));
    put("b/cimg", Bytes(70, 'C'));
    put("Backup.TKZ", Bytes(10, 'o'));
    put("backup.tkz", Bytes(100000, 'x'));  // an older, longer archive: replaced
    const timeval stamp[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimes(path("a/jimg").c_str(), stamp), 0);
    ASSERT_TRUE(zip.Compress(path("backup.tkz"),
                             {path("a/jimg"), path("a/cimg"), path("b/cimg"), path("BACKUP.tkz"), path("Backup.TKZ")}, ""));
    EXPECT_TRUE(messages.empty());
    const auto entries = entriesOf(get("backup.tkz"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "cimg");
    EXPECT_EQ(entries[0].uncompressed, 70u);  // the later of the two cimg files
    EXPECT_EQ(entries[1].name, "jimg");
    const DosDateTime when = toDosDateTime(1700000000);
    EXPECT_EQ(entries[1].date, when.date);
    EXPECT_EQ(entries[1].time, when.time);
    const Bytes a = get("backup.tkz");
    // The end record has to be the last thing in the file; bytes left over from the longer old
    // archive would make this read miss it.
    EXPECT_EQ(getLe32(a.data() + a.size() - EndRecord::kSize), kEndRecordSignature);
}

// With an empty list, the files below the base folder are taken, subfolders and names without an
// extension included, but not the archive being written. Entry names have no folder part, so
// sub/z.txt appears as z.txt.
TEST_F(TZipWriter, BaseFolderScansPatternsAndSubfolders)
{
    put("base/x.txt", sample::text(300));
    put("base/y.bin", Bytes(20, 1));
    put("base/sub/z.txt", sample::text(400));
    put("base/noext", Bytes(5, 2));
    put("base/out.tkz", Bytes(3, 3));  // an old archive inside the folder
    ASSERT_TRUE(zip.Compress(path("base/out.tkz"), {}, path("base")));
    std::vector<std::string> names;
    for (const auto& e : entriesOf(get("base/out.tkz")))
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"noext", "x.txt", "y.bin", "z.txt"}));

    // The .txt pattern reaches into sub as well, which is where z.txt comes from. The pattern for
    // sub finds nothing, since the only .bin file lies in the base folder itself, and that does
    // not fail the run.
    ASSERT_TRUE(zip.Compress(path("t.tkz"), {"*.txt", "sub/*.bin"}, path("base")));
    names.clear();
    for (const auto& e : entriesOf(get("t.tkz")))
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x.txt", "z.txt"}));
}

// The cases share one zip, so a refused run must not affect the next. A missing file among
// existing ones is reported by its bare name, while a list without one existing file gets a
// different message.
TEST_F(TZipWriter, EveryFailureKeepsTheOldArchiveAndSaysSo)
{
    const Bytes old = {'o', 'l', 'd'};
    put("jimg", Bytes(100, 'j'));
    put(std::string(81, 'n'), Bytes(4, 'n'));
    put("locked", Bytes(4, 'l'));
    ::chmod(path("locked").c_str(), 0);
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* what;
        std::vector<std::string> list;
        bool overwrite;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a listed file is missing", {path("jimg"), path("cimg")}, true, msg::cannotOpen("cimg")},
        {"no listed file exists", {path("cimg")}, true, msg::kNothingToShrink},
        {"a name is too long for an entry", {path("jimg"), path(std::string(81, 'n'))}, true,
         msg::nameTooLong(path(std::string(81, 'n')))},
        {"overwriting is not allowed", {path("jimg")}, false, msg::noOverwriteRights(path("backup.tkz"))},
        {"an empty list without a base folder", {}, true, msg::kNoFilesForCompress},
        {"a file cannot be opened", {path("jimg"), path("locked")}, true, msg::cannotOpen("locked")},
    };
    for (const auto& c : cases) {
        if (root && std::string(c.what) == "a file cannot be opened")
            continue;  // root opens any file
        put("backup.tkz", old);
        // Taken after the old archive is put back, so it already contains backup.tkz; a temporary
        // file left by the failed run would show up as a difference.
        const auto before = folderListing();
        messages.clear();
        zip.SetOverwrite(c.overwrite);
        EXPECT_FALSE(zip.Compress(path("backup.tkz"), c.list, "")) << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(get("backup.tkz"), old) << c.what;
        EXPECT_EQ(folderListing(), before) << c.what << ": no file is left behind";
    }
}

TEST_F(TZipWriter, FileOfTwoGigabytesIsRefused)
{
    const int fd = ::open(path("huge").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 2147483648 is one more than a signed 32-bit integer can hold, which is also why the shift is
    // done in 64 bits.
    ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 31), 0);  // sparse
    ::close(fd);
    EXPECT_FALSE(zip.Compress(path("big.tkz"), {path("huge")}, ""));
    EXPECT_EQ(messages, std::vector<std::string>{msg::fileTooLarge(path("huge"))});
    EXPECT_FALSE(std::filesystem::exists(path("big.tkz")));
}

TEST_F(TZipWriter, SizesComeFromTheBytesRead)
{
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    // cimg is packed first; while it is read, jimg grows past the size the list saw.
    put("cimg", sample::text(5000));
    put("jimg", sample::text(1000));
    bool grown = false;
    // The first event comes while cimg is being read. The flag keeps the rewrite to that moment,
    // so jimg is not truncated again during its own reading.
    zip.OnProgress = [&](TZipBase&, std::int16_t) {
        if (!grown) {
            grown = true;
            put("jimg", sample::text(3000));
        }
    };
    ASSERT_TRUE(zip.Compress(path("g.tkz"), {path("cimg"), path("jimg")}, ""));
    const auto entries = entriesOf(get("g.tkz"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].uncompressed, 3000u);
    EXPECT_TRUE(unzipTests(path("g.tkz")));
    EXPECT_EQ(unzipEntry(path("g.tkz"), "jimg"), sample::text(3000));
}

// Incompressible bytes end up stored, which takes a second read of the file after the shrink pass.
// The replacement has the same length, so only its content can give the change away.
TEST_F(TZipWriter, StoredCopyThatReadsOtherBytesFailsTheRun)
{
    put("backup.tkz", {'o', 'l', 'd'});
    const Bytes first = sample::incompressible(50000, 1);
    put("noise", first);
    bool changed = false;
    zip.OnProgress = [&](TZipBase&, std::int16_t p) {
        // With 50000 bytes the value turns 100 near n = 49750, where 99.5 rounds to the even 100.
        if (p == 100 && !changed) {  // the last block of the shrink pass has been read
            changed = true;
            put("noise", sample::incompressible(50000, 2));
        }
    };
    EXPECT_FALSE(zip.Compress(path("backup.tkz"), {path("noise")}, ""));
    EXPECT_EQ(messages, std::vector<std::string>{msg::fileChanged(path("noise"))});
    EXPECT_EQ(get("backup.tkz"), (Bytes{'o', 'l', 'd'}));
}

// Other failures make Compress() return false; this one leaves it as an exception, and the message
// is given as well.
TEST_F(TZipWriter, FailedCreateReportsAndRaises)
{
    put("jimg", Bytes(10, 'j'));
    try {
        zip.Compress(path("no-such-folder/x.tkz"), {path("jimg")}, "");
        FAIL() << "no input/output error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, kIoFileNotOpen);
    }
    EXPECT_EQ(messages, std::vector<std::string>{msg::kAssignFileFailed});
}

}  // namespace
