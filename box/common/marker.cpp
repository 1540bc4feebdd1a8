/*
 * Builds each marker line in a Text and returns it, which keeps formatting apart from output:
 * toOutput and toError then send the finished line to descriptor 1 or 2 in a single writeAll call.
 */
#include "marker.h"

#include "io.h"

namespace box {

Text progressLine(const char* tag, int32_t percent, bool verified)
{
    // Text drops what exceeds its 160 characters, so an overlong tag costs the line its end,
    // newline included.
    Text t;
    t.add("--- ").add(tag).add(' ').addPercent(percent).add(" %");
    if (verified)
        t.add(" - OK");
    return t.add('\n');
}

Text endLine(const char* tag)
{
    Text t;
    return t.add("--- ").add(tag).add(" END\n");
}

Text verifyErrorLine(const char* tag, int32_t percent)
{
    Text t;
    return t.add("*** ").add(tag).add(' ').addPercent(percent).add(" % - VERIFY ERROR!\n");
}

Text errorLine(const char* text)
{
    Text t;
    return t.add("\n*** ").add(text).add('\n');
}

Text finishLineWithPercent(const char* tag, int32_t percent)
{
    Text t;
    return t.add("--- ").add(tag).add(' ').addPercent(percent).add(" % - FINISHED OK!\n");
}

Text finishLineAfterEnd(const char* tag)
{
    Text t;
    return t.add("--- ").add(tag).add(" END - FINISHED OK!\n");
}

Text rebootLine()
{
    Text t;
    return t.add("\n--- REBOOT ---\n\n");
}

// The result of writeAll is dropped, so callers do not learn of a failed write.
void toOutput(const Text& line) { writeAll(1, line.data(), line.size()); }
void toError(const Text& line) { writeAll(2, line.data(), line.size()); }

void fatal(const char* text) { toError(errorLine(text)); }

}  // namespace box
