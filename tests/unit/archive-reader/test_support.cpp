/*
 * Builds backup files in memory, puts them on disk and runs the reader over them, so that tests
 * can compare what comes out with what went in. buildArchive starts from the 52-byte header that
 * asBackup makes and counts its offsets from the first byte of that header. entryPlaces goes the
 * other way, from finished bytes back to each entry's data, for tests that damage or decode a
 * stream directly. extractFile joins input, output and event handler for one run and collects what
 * was reported. Files that cannot be read, written or opened raise exceptions, which keeps them
 * apart from the reader's own results.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "archive/unzip_reader.h"
#include "archive/zip_format.h"

namespace tk::archive::test {

namespace fs = std::filesystem;

fs::path legacyFixtures()
{
    const char* source = std::getenv("TK_SOURCE_DIR");
    // ../shared beside the project; a work tree one level further down looks one level up.
    fs::path root = fs::weakly_canonical(source ? fs::path(source) : fs::current_path());
    // From /w/tree/project the first turn looks in /w/tree/shared and the second in /w/shared; the
    // nearer one wins.
    for (int up = 0; up < 2 && root.has_parent_path(); ++up) {
        root = root.parent_path();
        const fs::path dir = root / "shared" / "fixtures" / "legacy-zip";
        if (fs::is_directory(dir))
            return dir;
    }
    return {};
}

Bytes readFile(const fs::path& path)
{
    // Throws for a file that cannot be opened, so that a missing file is not mistaken for an empty
    // one.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

Bytes asBackup(const Bytes& zip)
{
    Bytes file;
    file.reserve(52 + zip.size());
    file.resize(52, 0);
    const char signature[] = "TUNERKEEPER FBKP";
    // The array has a 17th byte, the terminating zero, which is left out; the other 36 header
    // bytes stay zero.
    std::copy(signature, signature + 16, file.begin());
    file.insert(file.end(), zip.begin(), zip.end());
    return file;
}

TestEntry storedEntry(const std::string& name, const Bytes& bytes)
{
    TestEntry e;
    e.name = name;
    e.data = bytes;
    e.size = static_cast<std::uint32_t>(bytes.size());
    e.crc = crc32Update(0, bytes.data(), bytes.size());
    return e;
}

Bytes buildArchive(const std::vector<TestEntry>& entries)
{
    Bytes file = asBackup({});
    Bytes directory;
    for (const TestEntry& e : entries) {
        LocalHeader local;
        local.fields.method = e.method;
        local.fields.flags = e.flags;
        local.fields.date = e.date;
        local.fields.time = e.time;
        local.fields.crc32 = e.crc;
        // The compressed size is that of the bytes really present, while method, size and CRC are
        // taken as the test set them. A test can thus contradict its data and the walk still finds
        // the next entry.
        local.fields.compressedSize = static_cast<std::uint32_t>(e.data.size());
        local.fields.uncompressedSize = e.size;
        local.fields.nameLength = static_cast<std::uint16_t>(e.name.size());
        CentralRecord central;
        central.fields = local.fields;
        // Taken before the header is appended, so it is the place where this entry begins.
        central.localHeaderOffset = static_cast<std::uint32_t>(file.size());
        const auto header = local.encode();
        file.insert(file.end(), header.begin(), header.end());
        file.insert(file.end(), e.name.begin(), e.name.end());
        file.insert(file.end(), e.data.begin(), e.data.end());
        const auto record = central.encode();
        directory.insert(directory.end(), record.begin(), record.end());
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    EndRecord end;
    end.entries = static_cast<std::uint16_t>(entries.size());
    end.directorySize = static_cast<std::uint32_t>(directory.size());
    // Must be read before the directory is appended, or it would point behind it.
    end.directoryOffset = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), directory.begin(), directory.end());
    const auto record = end.encode();
    file.insert(file.end(), record.begin(), record.end());
    return file;
}

std::vector<EntryPlace> entryPlaces(const Bytes& backup)
{
    std::vector<EntryPlace> places;
    std::size_t at = 52;
    LocalHeader header;
    // Ends at the first bytes that do not decode as a local header, which in a whole archive is
    // the central directory.
    while (at + LocalHeader::kSize <= backup.size() && LocalHeader::decode(backup.data() + at, header)) {
        const auto& f = header.fields;
        const std::size_t name = at + LocalHeader::kSize;
        // For a first entry named "a" without extra field this is 52 + 30 + 1 = 83.
        const std::size_t data = name + f.nameLength + f.extraLength;
        places.push_back({std::string(backup.begin() + static_cast<long>(name),
                                      backup.begin() + static_cast<long>(name + f.nameLength)),
                          f.method, data, f.compressedSize});
        at = data + f.compressedSize;
    }
    return places;
}

TempDir::TempDir()
{
    std::random_device random;
    for (;;) {
        // create_directory returns false when the folder already exists, so another number is
        // tried and two tests never share a folder; other errors throw.
        path_ = fs::temp_directory_path() / ("tk-reader-" + std::to_string(random()));
        if (fs::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    // The overload with an error code does not throw, as a destructor must not.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::names() const
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(path_))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

RunResult extractFile(const fs::path& archive, const std::string& dir)
{
    RunResult result;
    FileArchiveInput input;
    if (input.open(archive.string()) != 0)
        throw std::runtime_error("cannot open " + archive.string());
    FolderOutput output(dir);
    ReaderEvents events;
    // The handler writes into result by reference, so result has to live until run has returned.
    events.error = [&](const std::string& message) { result.messages.push_back(message); };
    UnzipReader reader(input, output, events, archive.string(), dir);
    reader.run();
    result.problem = reader.problemReported();
    return result;
}

}  // namespace tk::archive::test
