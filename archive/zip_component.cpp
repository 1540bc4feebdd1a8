/*
 * Routes a component's problem to its OnError handler, the installed warning box or standard
 * error, and turns a recorded result code into such a message.
 */
#include "zip_component.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "messages.h"

namespace tk::archive {

namespace {

WarningBox& warningBox()
{
    // A function-local static is built on first use, so setWarningBox() may run before this file's
    // own statics would be.
    static WarningBox box;
    return box;
}

}  // namespace

EInOutError::EInOutError(int code, const std::string& reason)
    : std::runtime_error("I/O error " + decimalText(code) + (reason.empty() ? "" : ": " + reason)), ErrorCode(code)
{
}

EInOutError EInOutError::fromErrno(int error)
{
    return EInOutError(ioCodeFromErrno(error), std::strerror(error));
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
    // Cleared before reporting, so a handler that throws leaves no stale code for the next check.
    const int code = std::exchange(ioResult_, 0);
    if (code == 0)
        return true;
    DoError(ioCheckMessage(code));
    return false;
}

}  // namespace tk::archive
