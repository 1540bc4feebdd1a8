// Fuzz target: byte 0 picks the method (2..5), bytes 1..3 the entry size, the rest is the
// reduced stream.
#include "archive/unreduce.h"
#include "fuzz_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tk::archive;
    if (size < 4)
        return 0;
    const int method = 2 + data[0] % 4;
    const std::int64_t entrySize = fuzz::sizeFrom(data + 1);
    MemorySource source({data + 4, size - 4});
    BitReader in(source);
    fuzz::NullSink sink;
    const Damage damage = unreduce(in, sink, method, entrySize);
    if (damage == Damage::Ok && static_cast<std::int64_t>(sink.written) < entrySize)
        __builtin_trap();  // a run that ends well has written the whole entry
    return 0;
}
