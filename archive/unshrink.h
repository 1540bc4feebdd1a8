// Decoder of ZIP method 1 (shrunk): LZW codes of 9 bits upward, least significant bit first;
// 256 followed by 1 widens the codes by one bit, 256 followed by 2 frees every string that
// has no extension.
#pragma once

#include "bitstream.h"

namespace tk::archive {

// Decodes until the compressed data ends, writing every byte to out. A damaged stream stops
// at its first fault, after the bytes decoded so far have been written; a control code of the
// wrong kind is skipped and reported only in the result. Throws std::bad_alloc when the
// tables cannot be had.
Damage unshrink(BitReader& in, ByteSink& out);

}  // namespace tk::archive
