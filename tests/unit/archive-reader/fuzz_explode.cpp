// Fuzz target: byte 0 picks the flags (window and literal tree), bytes 1..3 the entry size,
// the rest is the imploded stream.
#include "archive/explode.h"
#include "fuzz_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tk::archive;
    if (size < 4)
        return 0;
    const unsigned flags = data[0] & (kExplodeBigWindow | kExplodeLiteralTree);
    const std::int64_t entrySize = fuzz::sizeFrom(data + 1);
    MemorySource source({data + 4, size - 4});
    BitReader in(source);
    fuzz::NullSink sink;
    const Damage damage = explode(in, sink, flags, entrySize);
    if (damage == Damage::Ok && static_cast<std::int64_t>(sink.written) < entrySize)
        __builtin_trap();
    return 0;
}
