// Shrink encoder (ZIP method 1): dynamic LZW with codes of 9 to 13 bits. The code 256 followed
// by 1 announces the next code size, 256 followed by 2 a partial clear that frees every string
// without an extension. Codes are packed least significant bit first.
//
// The strings are looked up in a hash table keyed on (prefix code, byte), chained through their
// codes; the codes and the bytes they produce are those of the plain child-chain search: the
// first string added for a (prefix, byte) pair is the one found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tk::archive {

class ShrinkEncoder {
public:
    // Allocates the tables once (throws std::bad_alloc); reset() prepares them per entry.
    ShrinkEncoder();
    ~ShrinkEncoder();
    ShrinkEncoder(const ShrinkEncoder&) = delete;
    ShrinkEncoder& operator=(const ShrinkEncoder&) = delete;

    // Starts a new entry.
    void reset();
    // Encodes the next bytes of the entry; the compressed bytes are appended to out.
    void feed(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);
    // Ends the entry: writes the last code and the partly filled byte. An entry without any
    // byte gives no output at all.
    void finish(std::vector<std::uint8_t>& out);

private:
    struct Tables;

    // Frees every string without an extension; returns the new NextFree.
    unsigned partialClear();

    std::unique_ptr<Tables> t_;
    bool first_ = true;
    unsigned codeSize_ = 9;
    std::uint16_t prefix_ = 0;
    unsigned nextFree_ = 257;  // position in the free list; 8192: the table is full
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
};

}  // namespace tk::archive
