/*
 * Turns in-memory folder trees into cramfs and squashfs files with the command line tools, joins
 * them into one flash image, and derives damaged variants from such an image. makeFlashImage()
 * builds both parts in workDir and pads the first up to the fixed squashfs offset. damagedImages()
 * reads the part sizes back out of the superblocks, so its cuts follow the actual content.
 */
#include "flash_image_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tkbox {

namespace {

void shell(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

}  // namespace

void writeTree(const std::string& dir, const Tree& tree)
{
    fs::create_directories(dir);
    for (const auto& [path, content] : tree) {
        fs::path target = fs::path(dir) / path;
        fs::create_directories(target.parent_path());
        // The link test comes first, so "->" content makes a link whatever its path. Otherwise a
        // path ending in a slash makes a folder and its content is ignored.
        if (content.rfind("->", 0) == 0) {
            fs::create_symlink(content.substr(2), target);
        } else if (!path.empty() && path.back() == '/') {
            fs::create_directories(target);
        } else {
            std::ofstream(target, std::ios::binary) << content;
        }
    }
}

std::string incompressibleBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

void makeCramfs(const std::string& workDir, const Tree& tree, const std::string& imagePath)
{
    const std::string dir = workDir + "/cramfs-tree";
    // A tree left by an earlier call would mix its files into this image.
    fs::remove_all(dir);
    writeTree(dir, tree);
    shell("mkfs.cramfs -N big '" + dir + "' '" + imagePath + "' >/dev/null");
}

void makeFlashImage(const std::string& workDir, const Tree& cramfs, const Tree& squashfs,
                    const std::string& imagePath)
{
    const std::string cram = workDir + "/part.cramfs", sqsh = workDir + "/part.squashfs";
    const std::string dir = workDir + "/squashfs-tree";
    makeCramfs(workDir, cramfs, cram);
    fs::remove_all(dir);
    writeTree(dir, squashfs);
    // -noappend makes mksquashfs replace an existing file instead of adding to it.
    shell("mksquashfs '" + dir + "' '" + sqsh + "' -quiet -noappend -all-root >/dev/null");
    constexpr uintmax_t kSquashfsStart = 0x120000;
    const uintmax_t cramSize = fs::file_size(cram);
    // Checked before the padding is computed, where the unsigned subtraction would wrap. A cramfs
    // of 0x5000 bytes gets 0x11b000 bytes of padding.
    if (cramSize > kSquashfsStart)
        throw std::runtime_error("cramfs part too large for the fixture");
    std::ofstream out(imagePath, std::ios::binary | std::ios::trunc);
    std::ifstream c(cram, std::ios::binary), s(sqsh, std::ios::binary);
    out << c.rdbuf();
    out << std::string(kSquashfsStart - cramSize, '\xff');
    out << s.rdbuf();
    // Also catches a part that could not be read or is empty, since inserting no characters sets
    // the stream's fail bit.
    if (!out)
        throw std::runtime_error("cannot write " + imagePath);
}

namespace {

uint64_t numberAt(const std::string& bytes, size_t at, int width, bool bigEndian)
{
    uint64_t value = 0;
    // Takes the most significant byte first in either order: bytes 00 01 20 00 give 0x12000 as
    // big-endian and 0x200100 as little-endian. at() throws when the image is too short.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(bigEndian ? at + i : at + width - 1 - i));
    return value;
}

}  // namespace

std::vector<DamagedImage> damagedImages(const std::string& image)
{
    constexpr size_t kSquashfsStart = 0x120000;
    const size_t cramfsSize = numberAt(image, 4, 4, true);
    const size_t squashfsSize = numberAt(image, kSquashfsStart + 40, 8, false);  // mksquashfs: version 4
    // The cut at half has to fall inside the squashfs part, or it would be refused for another
    // reason than the one listed.
    if (image.size() / 2 <= kSquashfsStart || cramfsSize > kSquashfsStart || kSquashfsStart + squashfsSize > image.size())
        throw std::runtime_error("the image is not laid out as damagedImages needs");
    std::string flipped = image;
    flipped[cramfsSize / 2] ^= 0x10;
    std::string zeros = image;
    // The first 76 bytes stay, so the size field still fits and only the checksum gives the damage
    // away.
    std::fill(zeros.begin() + 76, zeros.end(), '\0');
    std::string noMagic = image;
    noMagic.replace(kSquashfsStart, 4, 4, '\0');
    // The cuts end one byte before the size a superblock states, not before the file's end, so
    // padding after the squashfs cannot hide the loss.
    return {
        {"cut at 32 bytes", image.substr(0, 32), "cramfs part is cut"},
        {"cut at half", image.substr(0, image.size() / 2), "squashfs part is cut"},
        {"cut before the end of the cramfs part", image.substr(0, cramfsSize - 1), "cramfs part is cut"},
        {"one bit flipped in the cramfs part", flipped, "checksum"},
        {"zeros after the cramfs superblock", zeros, "checksum"},
        {"no squashfs magic", noMagic, "no squashfs superblock"},
        {"squashfs part cut", image.substr(0, kSquashfsStart + squashfsSize - 1), "squashfs part is cut"},
    };
}

}  // namespace tkbox
