// What a user runs first: the whole extraction of a backup to files, as a process of its own
// (archive_extract, beside this program) next to Info-ZIP `unzip -o -d` on the same file, the
// ratio being unzip's time over ours (unzip cannot read reduced entries: those are ours alone).
// Then the throughput of the three decoders in MB/s of output (CRC-32 included, output
// discarded), each next to unzip printing the same entries to /dev/null.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; runQuietly() passes it on so that the child gets
// our environment.
extern char** environ;

#include "archive/bitstream.h"
#include "archive/explode.h"
#include "archive/tzip.h"
#include "archive/unreduce.h"
#include "archive/unshrink.h"
#include "archive/zip_format.h"
#include "sample_data.h"

namespace fs = std::filesystem;
using namespace tk::archive;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One entry held in memory: data is still compressed, while size and crc describe the decoded
// output and serve as the expected result in decodeAll().
struct Member {
    std::string name;
    std::uint16_t method;
    std::uint16_t flags;
    Bytes data;
    std::int64_t size;
    std::uint32_t crc;
};

// One archive and the entries of the methods measured.
struct Archive {
    fs::path path;
    std::vector<Member> members;
};

Bytes readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Entries of the given methods, walking the local headers from `start`.
Archive load(const fs::path& path, std::size_t start, const std::vector<int>& methods)
{
    const Bytes file = readAll(path);
    Archive a{path, {}};
    LocalHeader h;
    // The size test comes first because decode() reads 30 bytes. The walk ends at the first
    // position without a local header signature, normally the central directory, and a file that
    // could not be read is empty and yields no members.
    for (std::size_t at = start; at + 30 <= file.size() && LocalHeader::decode(file.data() + at, h);) {
        const auto& f = h.fields;
        // With a header at 52, a 4-byte name and no extra field, the data starts at 52 + 30 + 4 =
        // 86; 1000 compressed bytes then put the next header at 1086.
        const std::size_t data = at + 30 + f.nameLength + f.extraLength;
        if (std::find(methods.begin(), methods.end(), f.method) != methods.end())
            a.members.push_back({std::string(file.begin() + long(at + 30), file.begin() + long(at + 30 + f.nameLength)),
                                 f.method, f.flags, Bytes(file.begin() + long(data), file.begin() + long(data + f.compressedSize)),
                                 f.uncompressedSize, f.crc32});
        // Entries of other methods are stepped over too, since the next header can only be found
        // from this one's sizes.
        at = data + f.compressedSize;
    }
    return a;
}

// Drops the decoded bytes but keeps their CRC, so the output is checked without storing it. Use a
// fresh sink for each entry, as the CRC has to start from 0.
class CrcSink : public ByteSink {
public:
    void write(const std::uint8_t* data, std::size_t size) override { crc = crc32Update(crc, data, size); }
    std::uint32_t crc = 0;
};

// Takes the quickest round rather than the mean, since other activity on the machine mostly adds
// time. The work runs once per round, so it must be repeatable.
double best(const std::function<void()>& work, int rounds = 5)
{
    double fastest = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// Decodes each member from memory with new reader and sink objects, so no state passes from one
// entry or timing round to the next. The last branch takes whatever is not 1 to 5; callers load
// only methods 1 to 6 for this function.
void decodeAll(const std::vector<Archive>& archives)
{
    for (const Archive& a : archives)
        for (const Member& m : a.members) {
            MemorySource source(m.data);
            BitReader in(source);
            CrcSink sink;
            Damage d = Damage::Ok;
            if (m.method == 1)
                d = unshrink(in, sink);
            else if (m.method >= 2 && m.method <= 5)
                d = unreduce(in, sink, m.method, m.size);
            else
                d = explode(in, sink, m.flags, m.size);
            // Both tests are needed: a decoder may report no damage and still give wrong bytes. A
            // mismatch ends the benchmark, because the speed of a wrong result means nothing.
            if (d != Damage::Ok || sink.crc != m.crc) {
                std::fprintf(stderr, "%s: %s does not decode\n", a.path.c_str(), m.name.c_str());
                std::exit(1);
            }
        }
}

void infoZipAll(const std::vector<Archive>& archives)
{
    for (const Archive& a : archives) {
        // Naming the members keeps unzip to the entries that decodeAll() also decodes. One shell
        // and one unzip start per archive, and that start-up is part of the measured time, which
        // weighs most on small archives.
        std::string command = "unzip -p -qq '" + a.path.string() + "'";
        for (const Member& m : a.members)
            command += " '" + m.name + "'";
        command += " > /dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            std::exit(1);
    }
}

void report(const char* label, const std::vector<Archive>& archives, bool infoZipReads)
{
    std::int64_t bytes = 0;
    for (const Archive& a : archives)
        for (const Member& m : a.members)
            bytes += m.size;
    // An archive that is absent or holds none of the chosen methods gives no bytes; its line is
    // left out, which also avoids a meaningless rate.
    if (bytes == 0)
        return;
    // Millions of bytes, not MiB: a 32 << 20 byte input is 33,554,432 bytes and prints as 33.6 MB.
    const double mb = double(bytes) / 1e6;
    const double ours = best([&] { decodeAll(archives); });
    std::printf("%-34s %8.1f MB  ours %8.1f MB/s", label, mb, mb / ours);
    // The probe runs unzip once to see whether it is installed, and is skipped when unzip cannot
    // read these entries anyway.
    if (infoZipReads && std::system("unzip -v >/dev/null 2>&1") == 0) {
        const double theirs = best([&] { infoZipAll(archives); });
        // The factor is their time over ours: 0.30 s against 0.10 s prints 3.00x, so above 1 means
        // ours is quicker.
        std::printf("   unzip -p %8.1f MB/s   (%.2fx)", mb / theirs, theirs / ours);
    } else {
        std::printf("   unzip -p      n/a");
    }
    std::printf("\n");
}

// Runs a program to its end, its output thrown away; its exit status, -1 when it did not run.
int runQuietly(const std::vector<std::string>& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers refer to the strings in command, which outlive the call; the null pointer added
    // last marks the end of the argument list.
    std::vector<char*> args;
    for (const std::string& word : command)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The p variant searches PATH for a word without a slash, so plain "unzip" is found, while the
    // tool's path is used as given.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid is valid only after a successful spawn, and status only after a
    // successful wait. A child ended by a signal also gives -1. Some systems report a program that
    // cannot be started as exit status 127 instead, which quickestRun() rejects through okStatus.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Seconds of the quickest of a few runs of command, each into a fresh folder out; negative
// when a run ended with a status beyond okStatus.
double quickestRun(const std::vector<std::string>& command, const fs::path& out, int okStatus)
{
    double fastest = 1e30;
    for (int round = 0; round < 5; ++round) {
        // Emptying the folder happens before the clock starts, so each round creates its files
        // anew without the deletion being timed. The last round's files stay behind for
        // sameFiles().
        fs::remove_all(out);
        fs::create_directories(out);
        const auto start = std::chrono::steady_clock::now();
        const int status = runQuietly(command);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (status < 0 || status > okStatus)
            return -1;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// Whether two folders hold the same files with the same bytes.
bool sameFiles(const fs::path& a, const fs::path& b)
{
    // The loop looks up each file of a in b by name; comparing the counts afterwards catches extra
    // files in b. With 2 files in a and 3 in b the loop may pass, but the result is false.
    std::size_t count = 0;
    for (const auto& item : fs::directory_iterator(a)) {
        ++count;
        if (readAll(item.path()) != readAll(b / item.path().filename()))
            return false;
    }
    return count == static_cast<std::size_t>(std::distance(fs::directory_iterator(b), fs::directory_iterator()));
}

// A backup file of a plain archive: 52 header bytes in front of it.
fs::path asBackup(const fs::path& zip, const fs::path& scratch)
{
    const fs::path backup = scratch / (zip.stem().string() + ".tkz");
    std::ofstream out(backup, std::ios::binary);
    // Zeros will do because neither load() nor the extraction walk interprets these bytes; both
    // start at offset 52. The offsets inside the archive's central directory are left as they
    // were, and load() does not use them.
    const Bytes header(ArcHeader::kSize, 0);
    const Bytes bytes = readAll(zip);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return backup;
}

// Whole-process extraction of one backup to files, ours and (when it reads it) unzip's.
void reportExtraction(const char* label, const fs::path& backup, bool infoZipReads, const fs::path& tool,
                      const fs::path& scratch)
{
    // The rate is based on uncompressed size, so stored entries count as well: they too are
    // written out by the extraction.
    std::int64_t bytes = 0;
    for (const Member& m : load(backup, ArcHeader::kSize, {0, 1, 2, 3, 4, 5, 6}).members)
        bytes += m.size;
    const double mb = double(bytes) / 1e6;
    const fs::path ours = scratch / "ours", theirs = scratch / "theirs";
    // okStatus 0 insists on a clean run: the tool exits with 1 as soon as one problem was
    // reported, even if files were written.
    const double tOurs = quickestRun({tool.string(), backup.string(), ours.string()}, ours, 0);
    if (tOurs < 0) {
        std::printf("%-34s our extraction failed\n", label);
        std::exit(1);
    }
    std::printf("%-34s %6.1f MB  ours %7.1f ms %7.1f MB/s", label, mb, tOurs * 1e3, mb / tOurs);
    // unzip warns about the header in front of the archive and exits with 1.
    const double tTheirs = infoZipReads && std::system("unzip -v >/dev/null 2>&1") == 0
                               ? quickestRun({"unzip", "-o", "-qq", backup.string(), "-d", theirs.string()}, theirs, 1)
                               : -1;
    // The time is -1 both when unzip was not run and when it failed, so either way the comparison
    // is omitted and sameFiles() is not called on a folder that may not exist.
    if (tTheirs > 0) {
        std::printf("   unzip -o -d %7.1f ms %7.1f MB/s   (%.2fx)%s", tTheirs * 1e3, mb / tTheirs, tTheirs / tOurs,
                    sameFiles(ours, theirs) ? "" : "   OUTPUTS DIFFER");
    }
    std::printf("\n");
    fs::remove_all(ours);
    fs::remove_all(theirs);
}

void wholeProcess(const fs::path& legacy, const fs::path& tool)
{
    // The process id keeps two benchmarks running at the same time out of each other's files.
    const fs::path scratch = fs::temp_directory_path() / ("tk-extract-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::printf("whole-process extraction to files, quickest of 5\n");

    // A flash backup as the writer makes it.
    const auto cramfs = sample::cramfsImage(scratch.string());
    // cramfsImage() may come back empty; 0x600000 bytes (6 MiB) of mixed binary then take its
    // place, so the backup still has both entries.
    const std::pair<const char*, Bytes> dumps[] = {
        {"cimg", cramfs.empty() ? sample::mixedBinary(0x600000) : cramfs},
        {"jimg", sample::jffs2Dump()},
    };
    std::vector<std::string> list;
    for (const auto& [name, bytes] : dumps) {
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before Compress() reads it.
        std::ofstream(scratch / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        list.push_back((scratch / name).string());
    }
    TZip zip;
    zip.SetOverwrite(true);
    const fs::path flash = scratch / "flash.tkz";
    zip.Compress(flash.string(), list, "");
    reportExtraction("unshrink  writer: flash backup", flash, true, tool, scratch);
    // Mixed binary as an image backup's tar could hold it.
    std::ofstream(scratch / "imgbkp", std::ios::binary).write(
        reinterpret_cast<const char*>(sample::mixedBinary(32 << 20).data()), 32 << 20);
    const fs::path image = scratch / "image.tkz";
    zip.Compress(image.string(), {(scratch / "imgbkp").string()}, "");
    reportExtraction("unshrink  writer: mixed binary 32 MB", image, true, tool, scratch);

    if (!legacy.empty()) {
        reportExtraction("unshrink  PKZ110ES", asBackup(legacy / "PKZ110ES.ZIP", scratch), true, tool, scratch);
        reportExtraction("explode   PKZ110EI", asBackup(legacy / "PKZ110EI.ZIP", scratch), true, tool, scratch);
        for (const char* name : {"PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP"})
            reportExtraction((std::string("unreduce  ") + name).c_str(), asBackup(legacy / name, scratch), false,
                             tool, scratch);
    }
    fs::remove_all(scratch);
    std::printf("\n");
}

// An argument is taken as it stands, without checking that the folder exists. Otherwise the parent
// and then the grandparent of the source directory are tried: for /a/b/c that is /a/b, then /a. An
// empty path means not found, and callers then skip the legacy archives.
fs::path legacyFolder(int argc, char** argv)
{
    if (argc > 1)
        return argv[1];
    fs::path root = fs::weakly_canonical(TK_SOURCE_DIR);
    for (int up = 0; up < 2 && root.has_parent_path(); ++up) {
        root = root.parent_path();
        if (fs::is_directory(root / "shared/fixtures/legacy-zip"))
            return root / "shared/fixtures/legacy-zip";
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path legacy = legacyFolder(argc, argv);
    // The link names the running executable on Linux, so the tool is found beside it whatever the
    // current directory is.
    wholeProcess(legacy, fs::read_symlink("/proc/self/exe").parent_path() / "archive_extract");
    std::printf("decoders alone, output in memory, quickest of 5\n");
    if (!legacy.empty()) {
        std::printf("legacy archives in %s\n", legacy.c_str());
        // Starts at 0 because these are plain ZIP files without the 52-byte header; only entries
        // of the method being measured are loaded.
        report("unshrink  PKZ110ES", {load(legacy / "PKZ110ES.ZIP", 0, {1})}, true);
        std::vector<Archive> reduced;
        for (const char* name : {"PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP"})
            reduced.push_back(load(legacy / name, 0, {2, 3, 4, 5}));
        // The four archives go in as one set, so the line shows their total bytes over their total
        // time.
        report("unreduce  PKZ80B1..4", reduced, false);
        report("explode   PKZ110EI", {load(legacy / "PKZ110EI.ZIP", 0, {6})}, true);
        std::vector<Archive> variants;
        for (const char* name : {"implode00.zip", "implode01.zip", "implode10.zip", "implode11.zip"})
            variants.push_back(load(legacy / "implode-variants" / name, 0, {6}));
        report("explode   implode-variants", variants, true);
    } else {
        std::printf("legacy archives not found; give their folder as the argument\n");
    }

    // The writer's own backups of typical contents.
    const fs::path scratch = fs::temp_directory_path() / ("tk-reader-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::pair<const char*, Bytes> inputs[] = {
        {"jffs2 dump", sample::jffs2Dump()},
        {"mixed binary 32 MB", sample::mixedBinary(32 << 20)},
        {"text 16 MB", sample::text(16 << 20)},
    };
    for (const auto& [label, bytes] : inputs) {
        std::ofstream(scratch / "imgbkp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        TZip zip;
        // Each round writes the same imgbkp and backup.tkz, so from the second input on the
        // archive is already there and has to be replaced.
        zip.SetOverwrite(true);
        const fs::path archive = scratch / "backup.tkz";
        zip.Compress(archive.string(), {(scratch / "imgbkp").string()}, "");
        // Skips the backup header and keeps shrunk entries only; if the writer chose another
        // method for the input, report() has no bytes and prints no line.
        const Archive a = load(archive, ArcHeader::kSize, {1});
        report((std::string("unshrink  writer: ") + label).c_str(), {a}, true);
    }
    fs::remove_all(scratch);
    return 0;
}
