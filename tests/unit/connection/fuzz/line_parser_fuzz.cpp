// Feeds arbitrary box output to the line parser in arbitrary chunks and
// run states.

#include "connection/line_parser.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Its ftpNoop throws on the third call, the sixth and so on, so one run can take the parser
// through both a working and a failing NOOP.
struct QuietSink : tk::LineParserSink {
    int noops = 0;
    void send(const std::string&) override {}
    void ftpNoop() override
    {
        if (++noops % 3 == 0)
            throw std::runtime_error("NOOP failed");
    }
    void setWaitBar(int) override {}
    void setWaitLabel(const std::string&) override {}
    std::string loginName() override { return "root"; }
    std::string password() override { return "pw"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The two steering bytes are read without a further check, so shorter input has to leave here.
    if (size < 2)
        return 0;
    tk::RunState state;
    QuietSink sink;
    tk::LineParser parser(state, sink);
    // First byte: which run-state field is active; second: chunk length.
    switch (data[0] % 9) {
    // The remainder picks the field and the quotient picks its step: byte 20 gives case 2, and 20
    // / 9 = 2 makes SfdiskStep 3.
    case 0: state.LoggingIn = true; state.LoginStep = 1 + data[0] / 9 % 5; break;
    case 1: state.MkfsConfirm = 1; break;
    case 2: state.SfdiskStep = 1 + data[0] / 9 % 7; break;
    case 3: state.BackupState = 1; break;
    case 4: state.RestoreState = 1 + data[0] / 9 % 5; break;
    case 5: state.TarPhase = 1; break;
    case 6: state.InstallPhase = static_cast<uint8_t>(1 + data[0] / 9 % 3); break;
    case 7: state.FlashRunning = true; break;
    default: break;
    }
    // The length is 1 to 64; a zero step would keep the loop below at the same position for good.
    const size_t chunk = 1 + data[1] % 64;
    const char* text = reinterpret_cast<const char*>(data + 2);
    size -= 2;
    for (size_t pos = 0; pos < size; pos += chunk)
        parser.feed(std::string_view(text + pos, pos + chunk < size ? chunk : size - pos));
    parser.takeLineError();
    return 0;
}
