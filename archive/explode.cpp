/*
 * Decodes an imploded entry in two stages: the code trees are read from the head of the data, then
 * a loop reads one flag bit per item and takes either a literal or a copy. A Tree turns the
 * described code lengths into linked nodes and a lookup table, and decode() uses the table first
 * and walks the nodes for longer codes. Trees and loop share one BitReader, so the order of reads
 * is the format itself. Output passes through a Window, which needs finish() to hand over its last
 * part.
 */
#include "explode.h"

#include <memory>
#include <vector>

namespace tk::archive {
namespace {

// Marks an empty child slot. Node numbers stay below 512 with at most 256 symbols, so it cannot
// clash with one.
constexpr std::uint16_t kNone = 0xFFFF;
// Same value as a failed BitReader::read(), so raw reads and decoded symbols can share one error
// path.
constexpr int kEndedEarly = -1;
constexpr int kBadCoding = -2;

// A Shannon-Fano code tree as the stream describes it, with a table that decodes the first
// few bits of a code in one step.
class Tree {
public:
    // Numbers below symbols are leaves, and symbols to 2 * symbols - 1 are inner nodes with two
    // slots each. For 64 symbols the inner nodes are 64 to 127 and fill 128 slots.
    Tree(int symbols, unsigned tableBits)
        : symbols_(symbols), tableBits_(tableBits), children_(2 * symbols, kNone),
          table_(std::size_t{1} << tableBits)
    {
    }

    // Reads the tree's description and builds it.
    Damage build(BitReader& in)
    {
        std::uint8_t lengths[256];
        int count = 0;
        const int described = in.read(8);
        if (described < 0)
            return Damage::EndedEarly;
        // The first byte holds the number of descriptions less one, hence the <=.
        for (int i = 0; i <= described; ++i) {
            const int b = in.read(8);
            if (b < 0)
                return Damage::EndedEarly;
            // Each byte describes a run of symbols: 0x35 gives length 5 + 1 = 6 to the next 3 + 1
            // = 4 symbols.
            const int length = (b & 15) + 1;
            const int repeat = (b >> 4) + 1;
            // Tested before the run is stored, which keeps count within lengths. Fewer symbols
            // than symbols_ are accepted, and the rest get no code.
            if (count + repeat > symbols_)
                return Damage::BadTree;
            for (int r = 0; r < repeat; ++r)
                lengths[count++] = static_cast<std::uint8_t>(length);
        }

        // Sorted by length, equal lengths by symbol value (symbols were appended in order).
        std::uint8_t order[256];
        int sorted = 0;
        for (int length = 1; length <= 16; ++length)
            for (int symbol = 0; symbol < count; ++symbol)
                if (lengths[symbol] == length)
                    order[sorted++] = static_cast<std::uint8_t>(symbol);

        // Codes are given from the longest back to the shortest, in 16-bit arithmetic.
        std::uint16_t code = 0;
        std::uint16_t increment = 0;
        int lastLength = 0;
        // Codes are left-aligned in 16 bits. Lengths 1, 2, 2 for symbols 0, 1, 2 give symbol 2
        // code 0x0000 (00), symbol 1 code 0x4000 (01) and symbol 0 code 0x8000 (1).
        for (int i = count - 1; i >= 0; --i) {
            const int symbol = order[i];
            const int length = lengths[symbol];
            // The step added is that of the code just given, so it must come before increment
            // changes. Too many short codes wrap to 0 and are refused by insert(): three codes of
            // length 1 give 0, 1 and 0 again.
            code = static_cast<std::uint16_t>(code + increment);
            if (length != lastLength) {
                lastLength = length;
                increment = static_cast<std::uint16_t>(1u << (16 - length));
            }
            if (!insert(code >> (16 - length), length, symbol))
                return Damage::BadTree;
        }
        fillTable(root(), 0, 0);
        return Damage::Ok;
    }

    // The next symbol, kEndedEarly or kBadCoding.
    int decode(BitReader& in) const
    {
        // peek() refills, so available() has to be asked after it.
        const std::uint64_t bits = in.peek();
        const unsigned available = in.available();
        const Entry& e = table_[bits & (table_.size() - 1)];
        // Bits past the end read as 0 and may select an entry by chance. Testing the length first
        // reports cut-off data as ended, not as bad coding.
        if (e.length > available)
            return kEndedEarly;
        if (e.kind == Entry::Symbol) {
            in.drop(e.length);
            return e.value;
        }
        if (e.kind == Entry::Invalid)
            return kBadCoding;
        // The code is longer than the table covers, so the walk goes on bit by bit from the inner
        // node reached.
        in.drop(e.length);
        int node = e.value;
        for (;;) {
            const int bit = in.read(1);
            if (bit < 0)
                return kEndedEarly;
            const int next = child(node, bit);
            if (next == kNone)
                return kBadCoding;
            if (next < symbols_)
                return next;
            node = next;
        }
    }

private:
    struct Entry {
        enum Kind : std::uint8_t { Invalid, Symbol, Node };
        std::uint16_t value = 0;  // symbol or node
        // For an Invalid entry, the depth at which the path breaks off.
        std::uint8_t length = 0;  // bits taken by the table
        Kind kind = Invalid;
    };

    int root() const { return 2 * symbols_ - 1; }
    std::uint16_t& child(int node, int bit) { return children_[2 * (node - symbols_) + bit]; }
    std::uint16_t child(int node, int bit) const { return children_[2 * (node - symbols_) + bit]; }

    // Hangs symbol below the path of code's bits, most significant first.
    bool insert(unsigned code, int length, int symbol)
    {
        int node = root();
        for (int bit = length - 1; bit >= 1; --bit) {
            std::uint16_t& next = child(node, (code >> bit) & 1);
            if (next == kNone) {
                // Inner nodes are handed out downwards, and a number below symbols_ would be taken
                // for a symbol.
                if (nextNode_ < symbols_)
                    return false;  // more inner nodes than the tree has room for
                next = static_cast<std::uint16_t>(nextNode_--);
            } else if (next < symbols_) {
                return false;  // a shorter code is a prefix of this one
            }
            node = next;
        }
        std::uint16_t& leaf = child(node, code & 1);
        // A used slot means the same code twice, or a code that is the start of a longer one
        // already placed.
        if (leaf != kNone)
            return false;
        leaf = static_cast<std::uint16_t>(symbol);
        return true;
    }

    // Fills the table entries whose low `depth` bits spell the path to node.
    void fillTable(int node, unsigned depth, unsigned path)
    {
        for (int bit = 0; bit < 2; ++bit) {
            const unsigned p = path | (static_cast<unsigned>(bit) << depth);
            const unsigned d = depth + 1;
            const std::uint16_t next = child(node, bit);
            // Goes deeper until the table's bits are used up, so Node entries arise at full table
            // depth.
            if (next != kNone && next >= symbols_ && d < tableBits_) {
                fillTable(next, d, p);
                continue;
            }
            Entry e;
            e.length = static_cast<std::uint8_t>(d);
            if (next == kNone) {
                e.kind = Entry::Invalid;
            } else {
                e.kind = next < symbols_ ? Entry::Symbol : Entry::Node;
                e.value = next;
            }
            // The bits above the low d are free, so each index with this path gets the entry. In a
            // 10-bit table a 3-bit code fills 128 entries, 8 apart.
            for (std::size_t i = p; i < table_.size(); i += std::size_t{1} << d)
                table_[i] = e;
        }
    }

    // Must stay declared before nextNode_, whose initializer reads it.
    int symbols_;
    unsigned tableBits_;
    int nextNode_ = 2 * symbols_ - 2;
    std::vector<std::uint16_t> children_;  // two per inner node, inner nodes symbols_..root
    std::vector<Entry> table_;
};

}  // namespace

Damage explode(BitReader& in, ByteSink& out, unsigned flags, std::int64_t size)
{
    const bool bigWindow = (flags & kExplodeBigWindow) != 0;
    const bool literalTree = (flags & kExplodeLiteralTree) != 0;
    const std::size_t windowSize = bigWindow ? 8192 : 4096;
    const unsigned lowBits = bigWindow ? 7 : 6;
    const unsigned minMatch = literalTree ? 3 : 2;

    std::unique_ptr<Tree> literals;
    if (literalTree)
        literals = std::make_unique<Tree>(256, 12);
    auto lengths = std::make_unique<Tree>(64, 10);
    auto distances = std::make_unique<Tree>(64, 10);
    Window window(windowSize, out);

    // The data describes the trees in this order, the literal tree first when there is one.
    for (Tree* tree : {literals.get(), lengths.get(), distances.get()}) {
        if (!tree)
            continue;
        if (const Damage d = tree->build(in); d != Damage::Ok)
            return d;
    }

    auto damageOf = [](int symbol) { return symbol == kBadCoding ? Damage::BadCoding : Damage::EndedEarly; };
    std::int64_t written = 0;
    Damage damage = Damage::Ok;
    while (written < size) {
        const int isLiteral = in.read(1);
        if (isLiteral < 0) {
            damage = Damage::EndedEarly;
            break;
        }
        if (isLiteral) {
            const int byte = literals ? literals->decode(in) : in.read(8);
            if (byte < 0) {
                damage = damageOf(byte);
                break;
            }
            window.put(static_cast<std::uint8_t>(byte));
            ++written;
            continue;
        }
        const int low = in.read(lowBits);
        if (low < 0) {
            damage = Damage::EndedEarly;
            break;
        }
        const int high = distances->decode(in);
        if (high < 0) {
            damage = damageOf(high);
            break;
        }
        int length = lengths->decode(in);
        if (length < 0) {
            damage = damageOf(length);
            break;
        }
        // Length 63 is an escape: one more byte is added, so a copy can reach 63 + 255 + 3 = 321
        // bytes with a literal tree.
        if (length == 63) {
            const int extra = in.read(8);
            if (extra < 0) {
                damage = Damage::EndedEarly;
                break;
            }
            length += extra;
        }
        // The distance symbol supplies the high bits. With the big window, low 5 and high 2 give 5
        // + 2 * 128 = 261, and the copy starts 262 bytes back, since a stored 0 means the last
        // byte written.
        const std::size_t distance = (static_cast<std::size_t>(low) + (static_cast<std::size_t>(high) << lowBits)) & (windowSize - 1);
        const std::size_t count = static_cast<std::size_t>(length) + minMatch;
        window.copy(distance + 1, count);
        written += static_cast<std::int64_t>(count);
    }
    // Also reached after damage, so the bytes decoded up to that point still go to the sink.
    window.finish();
    return damage;
}

}  // namespace tk::archive
