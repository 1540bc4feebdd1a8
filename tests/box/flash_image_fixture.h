// Flash images as the receiver's firmware files are laid out: a big-endian cramfs from byte
// 0, padded with erased flash to 0x120000, then a squashfs to the end. Made with this
// machine's mkfs.cramfs and mksquashfs from two folder trees.
#pragma once

#include <cstddef>
#include <map>
#include <string>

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

}  // namespace tkbox
