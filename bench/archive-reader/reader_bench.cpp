// Throughput of the three decoders in MB/s of output (CRC-32 included, output discarded), on
// the legacy archives and on archives the writer makes, each next to Info-ZIP unzip printing
// the same entries to /dev/null (unzip cannot read reduced entries).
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

#include <unistd.h>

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
    for (std::size_t at = start; at + 30 <= file.size() && LocalHeader::decode(file.data() + at, h);) {
        const auto& f = h.fields;
        const std::size_t data = at + 30 + f.nameLength + f.extraLength;
        if (std::find(methods.begin(), methods.end(), f.method) != methods.end())
            a.members.push_back({std::string(file.begin() + long(at + 30), file.begin() + long(at + 30 + f.nameLength)),
                                 f.method, f.flags, Bytes(file.begin() + long(data), file.begin() + long(data + f.compressedSize)),
                                 f.uncompressedSize, f.crc32});
        at = data + f.compressedSize;
    }
    return a;
}

class CrcSink : public ByteSink {
public:
    void write(const std::uint8_t* data, std::size_t size) override { crc = crc32Update(crc, data, size); }
    std::uint32_t crc = 0;
};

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
            if (d != Damage::Ok || sink.crc != m.crc) {
                std::fprintf(stderr, "%s: %s does not decode\n", a.path.c_str(), m.name.c_str());
                std::exit(1);
            }
        }
}

void infoZipAll(const std::vector<Archive>& archives)
{
    for (const Archive& a : archives) {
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
    if (bytes == 0)
        return;
    const double mb = double(bytes) / 1e6;
    const double ours = best([&] { decodeAll(archives); });
    std::printf("%-34s %8.1f MB  ours %8.1f MB/s", label, mb, mb / ours);
    if (infoZipReads && std::system("unzip -v >/dev/null 2>&1") == 0) {
        const double theirs = best([&] { infoZipAll(archives); });
        std::printf("   unzip -p %8.1f MB/s   (%.2fx)", mb / theirs, theirs / ours);
    } else {
        std::printf("   unzip -p      n/a");
    }
    std::printf("\n");
}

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
    if (!legacy.empty()) {
        std::printf("legacy archives in %s\n", legacy.c_str());
        report("unshrink  PKZ110ES", {load(legacy / "PKZ110ES.ZIP", 0, {1})}, true);
        std::vector<Archive> reduced;
        for (const char* name : {"PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP"})
            reduced.push_back(load(legacy / name, 0, {2, 3, 4, 5}));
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
        zip.SetOverwrite(true);
        const fs::path archive = scratch / "backup.tkz";
        zip.Compress(archive.string(), {(scratch / "imgbkp").string()}, "");
        const Archive a = load(archive, ArcHeader::kSize, {1});
        report((std::string("unshrink  writer: ") + label).c_str(), {a}, true);
    }
    fs::remove_all(scratch);
    return 0;
}
