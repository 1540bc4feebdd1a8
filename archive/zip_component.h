// What the two archive components (TZip writes a backup archive, TUnZip reads one) have in
// common: their published properties, their two events and the way they report problems.
//
// For the reader's side: derive TUnZip from TZipBase; report every problem with DoError();
// record the result of each open/create/close with setIoResult() (0 or a code of
// messages.h) and check it with IOCheck(); raise a failed block read or write as
// EInOutError. Messages are in messages.h, records in zip_format.h, names in names.h.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tk::archive {

class TZipBase;

// Progress of a run as a percentage (the writer's may exceed 100 on very small files). Both
// raise it for an entry's first byte and then whenever the value changes: the reader counts
// the compressed bytes, the writer the bytes read.
using TZipProgress = std::function<void(TZipBase& Sender, std::int16_t AProgress)>;
// One problem, as text.
using TZipError = std::function<void(TZipBase& Sender, const std::string& ErrorMsg)>;

// The platform's input/output error: a failed block read or write, positioning or cutting.
// Its text is "I/O error <code>", followed by the system's reason when one is known.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code, const std::string& reason = {});
    // The error for the errno of a failed system call.
    static EInOutError fromErrno(int error);
    int ErrorCode;
};

// The modal warning box that DoError shows when OnError is unset: caption, message; returns
// when the user has closed it. The program installs its dialog here once at start; until then
// the message goes to standard error.
using WarningBox = std::function<void(const std::string& caption, const std::string& message)>;
void setWarningBox(WarningBox box);

class TZipBase {
public:
    TZipBase() = default;
    virtual ~TZipBase() = default;
    TZipBase(const TZipBase&) = delete;
    TZipBase& operator=(const TZipBase&) = delete;

    const std::string& ArcName() const { return arcName_; }
    void SetArcName(const std::string& value) { arcName_ = value; }

    std::vector<std::string>& Files() { return files_; }
    const std::vector<std::string>& Files() const { return files_; }

    bool Overwrite() const { return overwrite_; }
    void SetOverwrite(bool value) { overwrite_ = value; }

    TZipProgress OnProgress;
    TZipError OnError;

    // Hands the message to OnError when it is set, else shows it in the warning box
    // (caption "Warning", one OK button) and waits until it is closed.
    void DoError(const std::string& message);

    // Reads and clears the result code of the last file operation; true when it is 0, else
    // reports its message through DoError and gives false.
    bool IOCheck();

protected:
    void setIoResult(int code) { ioResult_ = code; }
    // Raises OnProgress when it is set.
    void progress(std::int16_t percent)
    {
        if (OnProgress)
            OnProgress(*this, percent);
    }

private:
    std::string arcName_;
    std::vector<std::string> files_;
    bool overwrite_ = false;
    int ioResult_ = 0;
};

}  // namespace tk::archive
