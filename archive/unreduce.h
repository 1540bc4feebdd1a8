// Decoder of ZIP methods 2 to 5 (reduced with compression factor 1 to 4): bytes coded as
// literals or as indexes into the follower set of the byte before, then expanded by a small
// state machine in which the marker 0x90 starts a copy from a 4096-byte window.
#pragma once

#include <cstdint>

#include "bitstream.h"

namespace tk::archive {

// Decodes the entry of the given method (2..5) until size bytes have been written (a last
// copy that passes size still completes). Stops with EndedEarly when the data runs out and
// with BadFollowers on a follower set that cannot be. Throws std::bad_alloc when the tables
// cannot be had.
Damage unreduce(BitReader& in, ByteSink& out, int method, std::int64_t size);

}  // namespace tk::archive
