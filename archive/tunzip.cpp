#include "tunzip.h"

#include <filesystem>
#include <new>
#include <vector>

#include "messages.h"
#include "names.h"
#include "unzip_reader.h"

namespace tk::archive {

namespace fs = std::filesystem;

void TUnZip::SetExtrPath(const std::string& value)
{
    extrPath_ = value;
    if (!extrPath_.empty() && extrPath_.back() != '/')
        extrPath_ += '/';
}

bool TUnZip::Extract()
{
    hadProblems_ = false;
    firstProblem_ = {};
    bool ran = false;
    try {
        ran = run();
    } catch (const EInOutError&) {
        ran = false;
    }
    if (!ran)
        hadProblems_ = true;
    return ran;
}

// One run; false or EInOutError when an input/output error ends it.
bool TUnZip::run()
{
    std::error_code ec;
    if (!fs::is_regular_file(ArcName(), ec))
        return true;
    if (extrPath_.empty())
        throw EInOutError(kIoPathNotFound);
    if (!fs::is_directory(extrPath_, ec)) {
        fs::create_directories(extrPath_, ec);
        if (!fs::is_directory(extrPath_, ec))
            return true;
    }

    std::vector<std::string> masks;
    for (const std::string& mask : Files().empty() ? std::vector<std::string>{"*.*"} : Files())
        masks.push_back(absolutePath(mask));

    ReaderEvents events;
    events.error = [this](const std::string& message) { DoError(message); };
    if (OnProgress)
        events.progress = [this](std::int16_t percent) { progress(percent); };
    events.wanted = [&masks](const std::string& name) {
        const std::string path = absolutePath(name);
        for (const std::string& mask : masks)
            if (FileMaskMatch(mask, path))
                return true;
        return false;
    };

    FileArchiveInput input;
    setIoResult(input.open(ArcName()));
    if (!IOCheck())
        hadProblems_ = true;  // reading the closed archive below raises the error

    FolderOutput output(extrPath_);
    try {
        UnzipReader reader(input, output, std::move(events), ArcName(), extrPath_);
        struct Keep {
            UnzipReader& r;
            ReadProblem& into;
            ~Keep() { into = r.firstProblem(); }  // also when an input/output error ends the walk
        } keep{reader, firstProblem_};
        reader.run();
        if (reader.problemReported())
            hadProblems_ = true;
    } catch (const std::bad_alloc&) {
        DoError(msg::kNoMemoryForLzw);
        hadProblems_ = true;
    }
    setIoResult(input.close());
    if (!IOCheck())
        hadProblems_ = true;
    return true;
}

}  // namespace tk::archive
