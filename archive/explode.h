// Decoder of ZIP method 6 (imploded): literals and (distance, length) pairs over a 4 or 8
// Kbyte window, with lengths, distance high bits and, optionally, literals coded by
// Shannon-Fano trees that the entry's data describes at its start.
#pragma once

#include <cstdint>

#include "bitstream.h"

namespace tk::archive {

// General purpose flag bits that choose the variant.
constexpr unsigned kExplodeBigWindow = 2;    // 8K window instead of 4K
constexpr unsigned kExplodeLiteralTree = 4;  // literals are coded by a third tree

// Decodes the entry until size bytes have been written (a last copy that passes size still
// completes). Stops with EndedEarly when the data runs out, with BadTree when a tree cannot
// be built from its description and with BadCoding on bits that lead to no symbol. Throws
// std::bad_alloc when the tables cannot be had.
Damage explode(BitReader& in, ByteSink& out, unsigned flags, std::int64_t size);

}  // namespace tk::archive
