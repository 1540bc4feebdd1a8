#include "zip_component.h"

#include <cstdio>
#include <utility>

#include "messages.h"

namespace tk::archive {

namespace {

WarningBox& warningBox()
{
    static WarningBox box;
    return box;
}

}  // namespace

EInOutError::EInOutError(int code)
    : std::runtime_error("I/O error " + decimalText(code)), ErrorCode(code)
{
}

void setWarningBox(WarningBox box)
{
    warningBox() = std::move(box);
}

void TZipBase::DoError(const std::string& message)
{
    if (OnError) {
        OnError(*this, message);
        return;
    }
    if (const WarningBox& box = warningBox())
        box("Warning", message);
    else
        std::fprintf(stderr, "Warning: %s\n", message.c_str());
}

bool TZipBase::IOCheck()
{
    const int code = std::exchange(ioResult_, 0);
    if (code == 0)
        return true;
    DoError(ioCheckMessage(code));
    return false;
}

}  // namespace tk::archive
