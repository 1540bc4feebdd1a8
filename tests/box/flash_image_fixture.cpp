/*
 * Turns in-memory trees into cramfs and combined flash images by writing them to scratch folders
 * and running the machine's image tools on those. makeFlashImage builds its first part through
 * makeCramfs, then joins both parts with padding between them. The scratch names are fixed, so two
 * calls must not share a work folder at the same time.
 */
#include "flash_image_fixture.h"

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
        // Paths must be relative, since joining an absolute one would discard `dir`.
        fs::path target = fs::path(dir) / path;
        fs::create_directories(target.parent_path());
        // "->busybox" links to busybox, and the target need not exist. A key ending in a slash
        // makes a folder and its content is ignored.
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
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // machine.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

void makeCramfs(const std::string& workDir, const Tree& tree, const std::string& imagePath)
{
    const std::string dir = workDir + "/cramfs-tree";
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
    // Without -noappend an image left from an earlier call would be added to instead of replaced.
    shell("mksquashfs '" + dir + "' '" + sqsh + "' -quiet -noappend -all-root >/dev/null");
    constexpr uintmax_t kSquashfsStart = 0x120000;
    const uintmax_t cramSize = fs::file_size(cram);
    // Must come before the unsigned subtraction below, which would wrap. A cramfs of 0x5000 bytes
    // gets 0x11B000 bytes of padding.
    if (cramSize > kSquashfsStart)
        throw std::runtime_error("cramfs part too large for the fixture");
    std::ofstream out(imagePath, std::ios::binary | std::ios::trunc);
    std::ifstream c(cram, std::ios::binary), s(sqsh, std::ios::binary);
    out << c.rdbuf();
    out << std::string(kSquashfsStart - cramSize, '\xff');
    out << s.rdbuf();
    if (!out)
        throw std::runtime_error("cannot write " + imagePath);
}

}  // namespace tkbox
