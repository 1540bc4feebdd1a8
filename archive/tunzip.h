// TUnZip: the component that extracts a backup archive (52-byte header + ZIP) into a folder.
//
//   UnZip1.SetArcName(file); UnZip1.SetExtrPath(TempDir);   // Files() empty: every entry
//   bool ran = UnZip1.Extract();
//   if (!ran || UnZip1.HadProblems()) ... do not flash or restore from what was extracted
//
// Extract() gives false only when an input/output error ended the run; problems with single
// entries (bad CRC, damaged header or stream, unknown method, unsafe name) are reported
// through DoError, their files are removed, and the walk goes on. HadProblems() tells whether
// the last run reported any problem or ended by an error.
#pragma once

#include <string>

#include "unzip_reader.h"
#include "zip_component.h"

namespace tk::archive {

class TUnZip : public TZipBase {
public:
    TUnZip() = default;

    // The folder to extract into; a '/' is appended when the value is not empty and lacks one.
    const std::string& ExtrPath() const { return extrPath_; }
    void SetExtrPath(const std::string& value);

    // Writes the entries of ArcName that match a mask of Files (empty: all) into ExtrPath,
    // replacing files of the same name. A missing archive extracts nothing and gives true.
    bool Extract();

    bool HadProblems() const { return hadProblems_; }
    // What the last run's first problem was about (Kind::None when it had none or when an
    // input/output error ended it before the walk).
    const ReadProblem& FirstProblem() const { return firstProblem_; }

private:
    bool run();

    std::string extrPath_;
    bool hadProblems_ = false;
    ReadProblem firstProblem_;
};

}  // namespace tk::archive
