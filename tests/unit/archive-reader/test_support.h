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

// One entry of an archive built by a test; data is what follows the name, as given.
struct TestEntry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    Bytes data;
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
    std::uint16_t date = 0x5A35;  // 2025-01-21
    std::uint16_t time = 0x6A2C;  // 13:17:24
};
// A stored entry of bytes, with its right CRC and size.
TestEntry storedEntry(const std::string& name, const Bytes& bytes);
// A backup file: 52 header bytes, the entries, their central directory and the end record.
Bytes buildArchive(const std::vector<TestEntry>& entries);

// Offsets of the entries' data in a backup file, walking its local headers from byte 52.
struct EntryPlace {
    std::string name;
    std::uint16_t method;
    std::size_t dataOffset;
    std::size_t compressedSize;
};
std::vector<EntryPlace> entryPlaces(const Bytes& backup);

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
