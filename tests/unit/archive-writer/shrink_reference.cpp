/*
 * Shrinks bytes with the LZW variant of ZIP, keeping its strings as a tree linked by child and
 * sibling. The main loop extends the current string while the tree holds it, then writes its code
 * and adds the longer string. Control pairs starting with 256 announce a larger code size or a
 * partial clear, and both must enter the stream at the point where a decoder has to act on them.
 */
#include "shrink_reference.h"

#include <array>
#include <memory>

namespace tk::archive::testing {

namespace {

// Codes 0 to 255 are the single bytes, 256 is kept for control, and 257 to 8191 are strings, which
// makes the 7935 places of freeList. nextFree is a position in that list plus 257, not itself the
// next code: after a clear the two differ. At 8192 no code is left.
struct Reference {
    struct Node {
        int child = -1, sibling = -1;
        std::uint8_t byte = 0;
    };
    std::array<Node, 8192> nodes{};
    std::array<std::uint16_t, 7935> freeList{};
    std::array<bool, 8192> marked{};
    unsigned nextFree = 257;
    bool full = false;
    unsigned size = 9, maxCode = 511;
    std::uint32_t bitBuf = 0;
    unsigned bitCount = 0;
    std::vector<std::uint8_t> out;

    Reference()
    {
        for (unsigned k = 0; k < 256; ++k)
            nodes[k].byte = static_cast<std::uint8_t>(k);
        for (unsigned k = 0; k < 7935; ++k)
            freeList[k] = static_cast<std::uint16_t>(k + 257);
    }

    // Bits go out lowest first and fill each byte from its low end, so the 9-bit code 0x78 gives
    // the byte 0x78 and leaves one zero bit waiting.
    void put(unsigned code)
    {
        for (unsigned i = 0; i < size; ++i) {
            bitBuf |= ((code >> i) & 1u) << bitCount;
            if (++bitCount == 8) {
                out.push_back(static_cast<std::uint8_t>(bitBuf));
                bitBuf = 0;
                bitCount = 0;
            }
        }
    }

    void add(int p, std::uint8_t c)
    {
        if (nextFree > 8191)
            return;
        const int k = freeList[nextFree - 257];
        ++nextFree;
        nodes[k] = Node{-1, -1, c};
        if (nodes[p].child < 0) {
            nodes[p].child = k;
        } else {
            int x = nodes[p].child;
            while (nodes[x].sibling >= 0)
                x = nodes[x].sibling;
            nodes[x].sibling = k;
        }
        if (nextFree > 8191)
            full = true;
    }

    // Frees the strings below p that have no children when the walk reaches them. A parent that
    // loses its last child here is kept until a later clear, because it was not a leaf when
    // visited. Leading leaves are removed first, since they hang on p's child link and not on a
    // sibling.
    void prune(int p)
    {
        while (nodes[p].child >= 0 && nodes[nodes[p].child].child < 0) {
            const int c = nodes[p].child;
            nodes[p].child = nodes[c].sibling;
            nodes[c].sibling = -1;
            marked[c] = true;
        }
        if (nodes[p].child < 0)
            return;
        int x = nodes[p].child;
        prune(x);
        while (nodes[x].sibling >= 0) {
            const int y = nodes[x].sibling;
            if (nodes[y].child < 0) {
                nodes[x].sibling = nodes[y].sibling;
                nodes[y].sibling = -1;
                marked[y] = true;
            } else {
                prune(y);
                x = y;
            }
        }
    }

    void clear()
    {
        marked.fill(false);
        for (int r = 0; r < 256; ++r)
            prune(r);
        nextFree = 8192;
        // Going down from 8191 while filling the list from its end leaves the freed codes in
        // rising order. If 300 and 400 are freed, 400 goes to position 8191 and 300 to 8190, so
        // 300 is handed out first.
        for (int n = 8191; n >= 257; --n)
            if (marked[n])
                freeList[--nextFree - 257] = static_cast<std::uint16_t>(n);
        if (nextFree <= 8191)
            full = false;
    }
};

}  // namespace

std::vector<std::uint8_t> referenceShrink(const std::vector<std::uint8_t>& input)
{
    if (input.empty())
        return {};
    auto r = std::make_unique<Reference>();
    int prefix = input[0];
    for (std::size_t i = 1; i < input.size(); ++i) {
        const std::uint8_t c = input[i];
        // The addition that filled the table was followed by setting prefix to a single byte, so
        // the clear cannot free it and the new string can hang on it. The code is written before
        // the clear, without looking for a longer match.
        if (r->full) {
            r->put(prefix);
            r->put(256);
            r->put(2);
            r->clear();
            r->add(prefix, c);
            prefix = c;
            continue;
        }
        int x = r->nodes[prefix].child;
        while (x >= 0 && r->nodes[x].byte != c)
            x = r->nodes[x].sibling;
        if (x >= 0) {
            prefix = x;
            continue;
        }
        r->put(prefix);
        r->add(prefix, c);
        prefix = c;
        // Once 511 is assigned, the next free code 512 no longer fits 9 bits. The pair 256, 1 is
        // still written in the old size, and the codes after it use 10 bits. The size stops at 13.
        if (r->nextFree <= 8191 && r->freeList[r->nextFree - 257] > r->maxCode && r->size < 13) {
            r->put(256);
            r->put(1);
            ++r->size;
            r->maxCode = (1u << r->size) - 1;
        }
    }
    // The loop leaves the last string unwritten. Its code may end inside a byte, whose remaining
    // high bits are zero.
    r->put(prefix);
    if (r->bitCount > 0)
        r->out.push_back(static_cast<std::uint8_t>(r->bitBuf));
    return r->out;
}

}  // namespace tk::archive::testing
