// Deterministic inputs for the writer's tests and benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk::archive::sample {

// Bytes that no LZW shrinks.
std::vector<std::uint8_t> incompressible(std::size_t size, std::uint32_t seed = 1);
// Text with a small vocabulary: shrinks well.
std::vector<std::uint8_t> text(std::size_t size);
// A mix of runs, text, small numbers and noise in blocks, like a firmware image.
std::vector<std::uint8_t> mixedBinary(std::size_t size);
// A jffs2 partition dump: node headers with data and erased (0xFF) space.
std::vector<std::uint8_t> jffs2Dump(std::size_t size = 0x1C0000);
// A cramfs image made by mkfs.cramfs from a small tree, padded with 0xFF to size; empty when
// mkfs.cramfs is not available. workDir is a scratch folder.
std::vector<std::uint8_t> cramfsImage(const std::string& workDir, std::size_t size = 0x600000);

}  // namespace tk::archive::sample
