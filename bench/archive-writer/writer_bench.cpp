// Throughput of the archive writer on a realistic flash backup (a cramfs image and a jffs2
// dump) and on 64 MB of mixed binary, in MB/s of input, with the archive size, next to a plain
// block copy of the same bytes (the floor no codec can beat) and the shrink encoder alone.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "archive/shrink.h"
#include "archive/tzip.h"
#include "sample_data.h"

namespace fs = std::filesystem;
using namespace tk::archive;

namespace {

// Returns the shortest of the timed rounds in wall-clock seconds, since the round least disturbed
// by other load comes closest to the cost of the work itself. The start value of 1e30 only has to
// be larger than a real time, so the first round replaces it.
double seconds(const std::function<void()>& work, int rounds = 3)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// CPU seconds of this thread: the disk's waits (the archive is synced) do not count.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void putFile(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a reader opens the file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The copy is synced before it is closed, so its time includes the disk just as the archive's
// does.
void plainCopy(const std::vector<fs::path>& files, const fs::path& target)
{
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buf(10240);
    for (const auto& f : files) {
        const int in = ::open(f.c_str(), O_RDONLY);
        ssize_t got;
        while ((got = ::read(in, buf.data(), buf.size())) > 0)
            if (::write(out, buf.data(), static_cast<std::size_t>(got)) != got)
                std::abort();
        ::close(in);
    }
    ::fsync(out);
    ::close(out);
}

// Writes the inputs to `dir` first, because both the writer and the plain copy read them from
// files, while the encoder run takes the same bytes from memory. The inputs must hold at least one
// byte in total, as the archive's percentage divides by that sum.
void measure(const char* label, const fs::path& dir, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& inputs)
{
    std::vector<fs::path> files;
    std::vector<std::string> list;
    double total = 0;
    for (const auto& [name, bytes] : inputs) {
        files.push_back(dir / name);
        list.push_back((dir / name).string());
        putFile(files.back(), bytes);
        total += static_cast<double>(bytes.size());
    }
    const double mb = total / 1e6;
    const fs::path archive = dir / "bench.tkz";

    // With and without a progress handler, turn about, so that both meet the same load.
    TZip zip;
    // The ten Compress calls below write to the same path, so an archive left by the previous call
    // must not stop the next one.
    zip.SetOverwrite(true);
    int16_t last = -1;
    long changes = 0;
    const TZipProgress handler = [&](TZipBase&, std::int16_t p) {
        if (p != last) {
            last = p;
            ++changes;
        }
    };
    double tZip = 1e30, tZipProgress = 1e30, cpuZip = 1e30, cpuZipProgress = 1e30;
    for (int round = 0; round < 5; ++round) {
        // Even rounds run with the handler first, odd rounds without it first: round 0 gives
        // {true, false}, round 1 {false, true}.
        for (const bool withHandler : {round % 2 == 0, round % 2 != 0}) {
            zip.OnProgress = withHandler ? handler : nullptr;
            const double cpuBefore = cpuSeconds();
            // One round per call, so that the CPU difference taken around it covers exactly one
            // Compress; the best of five is kept below.
            const double t = seconds([&] { zip.Compress(archive.string(), list, ""); }, 1);
            const double cpu = cpuSeconds() - cpuBefore;
            (withHandler ? tZipProgress : tZip) = std::min(withHandler ? tZipProgress : tZip, t);
            (withHandler ? cpuZipProgress : cpuZip) = std::min(withHandler ? cpuZipProgress : cpuZip, cpu);
        }
    }
    const auto size = fs::file_size(archive);

    const double tCopy = seconds([&] { plainCopy(files, dir / "copy.bin"); });

    ShrinkEncoder encoder;
    std::vector<std::uint8_t> out;
    // clear() keeps the capacity, so reserving once keeps allocation out of the timing as long as
    // the output between two clears fits.
    out.reserve(1 << 20);
    const double tEncode = seconds([&] {
        for (const auto& in : inputs) {
            // One encoder serves all the inputs, so it is reset before each.
            encoder.reset();
            for (std::size_t i = 0; i < in.second.size(); i += 10240) {
                // Feeds the same block size as the plain copy uses; an input of 25000 bytes goes
                // in as 10240, 10240 and 4520.
                encoder.feed(in.second.data() + i, std::min<std::size_t>(10240, in.second.size() - i), out);
                out.clear();
            }
            encoder.finish(out);
            out.clear();
        }
    });

    std::printf("%-22s input %8.2f MB  archive %10llu bytes (%5.1f %%)\n", label, mb,
                static_cast<unsigned long long>(size), 100.0 * static_cast<double>(size) / total);
    std::printf("  %-34s %8.1f MB/s\n", "writer, no progress handler", mb / tZip);
    // Both factors are time without over time with the handler, so below 1 means that the handler
    // costs something: 2.0 s against 2.5 s prints 0.80x.
    std::printf("  %-34s %8.1f MB/s   (%.2fx the writer without; in CPU time %.2fx)\n", "writer, progress handler",
                mb / tZipProgress, tZip / tZipProgress, cpuZip / cpuZipProgress);
    std::printf("  %-34s %8.1f MB/s\n", "shrink encoder alone (memory)", mb / tEncode);
    std::printf("  %-34s %8.1f MB/s\n", "plain copy of the same bytes", mb / tCopy);
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "tk-archive-writer-bench";
    fs::create_directories(dir);

    const auto cramfs = sample::cramfsImage(dir.string());
    if (cramfs.empty())
        std::printf("mkfs.cramfs is missing: the flash backup uses mixed binary for its root partition\n");
    measure("flash backup", dir,
            {{"cimg", cramfs.empty() ? sample::mixedBinary(0x600000) : cramfs}, {"jimg", sample::jffs2Dump()}});
    // Decimal megabytes, to match the division by 1e6 in measure: this prints as 64.00 MB.
    measure("64 MB mixed binary", dir, {{"mixed", sample::mixedBinary(64 * 1000 * 1000)}});

    // Deletes the whole directory, also one named on the command line, with whatever it held
    // before.
    fs::remove_all(dir);
    return 0;
}
