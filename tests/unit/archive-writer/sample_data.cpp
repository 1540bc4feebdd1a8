/*
 * Generates byte vectors for the tests from mt19937 with fixed seeds. The raw generator output is
 * used instead of library distributions, whose results may differ between standard libraries, so
 * the bytes stay the same everywhere. The text generator also supplies the readable parts of the
 * mixed, jffs2 and cramfs data. The cramfs builder differs from the rest: it writes a tree to disk
 * and runs an external tool, so its callers must be ready for an empty result.
 */
#include "sample_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace tk::archive::sample {

std::vector<std::uint8_t> incompressible(std::size_t size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng() >> 24);
    return out;
}

std::vector<std::uint8_t> text(std::size_t size)
{
    static const char* words[] = {"channel ", "bouquet ", "satellite ", "transponder ", "service ",
                                  "the ",     "of ",      "and ",       "=1\n",         "frequency "};
    std::mt19937 rng(3);
    std::vector<std::uint8_t> out;
    // The loop may run past size by part of a word. The longest word has 12 characters, so the
    // overshoot is at most 11 and the 16 spare bytes avoid a reallocation.
    out.reserve(size + 16);
    while (out.size() < size)
        for (const char* c = words[rng() % 10]; *c; ++c)
            out.push_back(static_cast<std::uint8_t>(*c));
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> mixedBinary(std::size_t size)
{
    std::mt19937 rng(5);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    const auto words = text(4096);
    while (out.size() < size) {
        // Blocks are 512 to 4607 bytes long. The last one may pass size, and the final resize cuts
        // it.
        const std::size_t block = 512 + rng() % 4096;
        switch (rng() % 4) {
        case 0:  // runs
            out.insert(out.end(), block, static_cast<std::uint8_t>(rng()));
            break;
        case 1: {  // text
            // Keeping the start below words.size() - 512 leaves at least 513 bytes to copy. A
            // longer block is shortened to what is left, so the copy stays inside words.
            const std::size_t from = rng() % (words.size() - 512);
            out.insert(out.end(), words.begin() + from, words.begin() + from + std::min<std::size_t>(block, words.size() - from));
            break;
        }
        case 2:  // small numbers, like code and tables
            // Every fourth byte gets a value from 0 to 15 and the others become zero, yet a number
            // is drawn for each byte. Skipping the unused draws would change all the data that
            // follows.
            for (std::size_t i = 0; i < block; ++i)
                out.push_back(static_cast<std::uint8_t>((rng() % 16) * ((i & 3) == 0)));
            break;
        default:  // noise
            for (std::size_t i = 0; i < block; ++i)
                out.push_back(static_cast<std::uint8_t>(rng()));
        }
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> jffs2Dump(std::size_t size)
{
    std::vector<std::uint8_t> out(size, 0xFF);
    std::mt19937 rng(11);
    const auto words = text(65536);
    std::size_t at = 0;
    // Node headers with magic 0x1985 and a payload of settings text, in the first half.
    while (at + 4096 < size / 2) {
        out[at] = 0x85;
        out[at + 1] = 0x19;
        out[at + 2] = 0x02;
        out[at + 3] = 0xE0;
        // The payload is 64 to 2063 bytes, so a node with its 12-byte header stays well under the
        // 4096 bytes that the loop condition keeps free.
        const std::size_t len = 64 + rng() % 2000;
        for (std::size_t i = 4; i < 12; ++i)
            out[at + i] = static_cast<std::uint8_t>(rng());
        const std::size_t from = rng() % (words.size() - len);
        std::copy(words.begin() + from, words.begin() + from + len, out.begin() + at + 12);
        // Nodes start on multiples of four. With len 65 the node ends at 77 and the next starts at
        // 80, leaving three 0xFF bytes between them.
        at += (12 + len + 3) & ~std::size_t{3};
    }
    return out;
}

// An empty result means that the tool was not found, that it failed, or that the image came out
// larger than size.
std::vector<std::uint8_t> cramfsImage(const std::string& workDir, std::size_t size)
{
    namespace fs = std::filesystem;
    const char* tools[] = {"/usr/sbin/mkfs.cramfs", "/sbin/mkfs.cramfs"};
    std::string tool;
    // The loop does not stop at a hit, so the later path wins when both exist.
    for (const char* t : tools)
        if (fs::exists(t))
            tool = t;
    if (tool.empty())
        return {};
    const fs::path tree = fs::path(workDir) / "cramfs-tree";
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "etc" / "init.d");
    auto put = [](const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, closed at the end of this statement, so each file is complete
        // on disk before the tool reads the tree.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    };
    put(tree / "bin" / "busybox", mixedBinary(900000));
    put(tree / "bin" / "enigma", mixedBinary(1500000));
    put(tree / "etc" / "init.d" / "rcS", text(3000));
    put(tree / "etc" / "services", text(20000));
    put(tree / "etc" / "random.seed", incompressible(4096, 9));
    const fs::path image = fs::path(workDir) / "cramfs.img";
    const std::string command = tool + " -N big " + tree.string() + " " + image.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(image, std::ios::binary);
    std::vector<std::uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cutting a larger image down to size would leave a damaged file system, so it is rejected. A
    // smaller one is padded.
    if (out.size() > size)
        return {};
    out.resize(size, 0xFF);
    return out;
}

}  // namespace tk::archive::sample
