// Helpers of the reader's tests: temporary folders, whole files, the legacy fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tk::archive::test {

using Bytes = std::vector<std::uint8_t>;

// The folder of the legacy archives, or empty when the fixtures are absent.
std::filesystem::path legacyFixtures();

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

// bytes behind a 52-byte backup header.
Bytes asBackup(const Bytes& zip);

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string dir() const { return path_.string() + "/"; }
    // Names of the files in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

// What one run of the reader over an archive file did.
struct RunResult {
    std::vector<std::string> messages;
    bool problem = false;
};

// Runs the walk over archive into dir (ending with '/'); every entry is wanted.
RunResult extractFile(const std::filesystem::path& archive, const std::string& dir);

}  // namespace tk::archive::test
