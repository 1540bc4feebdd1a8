// Flash images as the receiver's firmware files are laid out: a big-endian cramfs from byte
// 0, padded with erased flash to 0x120000, then a squashfs to the end. Made with this
// machine's mkfs.cramfs and mksquashfs from two folder trees.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tkbox {

// Path inside the tree -> content; a content beginning with "->" makes a symbolic link.
using Tree = std::map<std::string, std::string>;

// Writes the tree below `dir` (created).
void writeTree(const std::string& dir, const Tree& tree);
// Builds the image into `imagePath`; `workDir` holds the scratch trees. Throws on failure.
void makeFlashImage(const std::string& workDir, const Tree& cramfs, const Tree& squashfs,
                    const std::string& imagePath);
// `size` bytes that do not compress (the same for the same seed): a file that makes an image
// as large as asked.
std::string incompressibleBytes(std::size_t size, unsigned seed);
// A cramfs image alone (big-endian), as the extraction tool reads it.
void makeCramfs(const std::string& workDir, const Tree& tree, const std::string& imagePath);

// One way a firmware image comes damaged, and the words the refusal names it by.
struct DamagedImage {
    std::string name;
    std::string bytes;
    std::string problem;
};
// A whole image (a checksummed cramfs, then a squashfs at 0x120000 of more than half of the
// file) taken apart: cut at 32 bytes, at half and just before the end of the cramfs part, a bit
// flipped inside the cramfs part, zeros after the cramfs superblock, the squashfs magic gone,
// the squashfs part cut.
std::vector<DamagedImage> damagedImages(const std::string& image);

}  // namespace tkbox
