// Fuzz target: any bytes as a shrunk stream.
#include "archive/unshrink.h"
#include "fuzz_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tk::archive;
    MemorySource source({data, size});
    BitReader in(source);
    fuzz::NullSink sink;
    unshrink(in, sink);
    return 0;
}
