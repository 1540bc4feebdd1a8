/*
 * Gives each writer test its own scratch folder and reads finished archives in two independent
 * ways: entriesOf() walks the local headers itself, while the unzip helpers run the external
 * program through run() and judge its output. SetUp() has to set dir_ before a helper that builds
 * a path is used.
 */
#include "writer_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include "archive/zip_format.h"

namespace tk::archive::testing {

namespace fs = std::filesystem;

void WriterTest::SetUp()
{
    char tmpl[] = "/tmp/tk-archive-writer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    zip.SetOverwrite(true);
    zip.OnError = [this](TZipBase&, const std::string& m) { messages.push_back(m); };
}

void WriterTest::TearDown()
{
    // The error_code overload keeps a failed removal from throwing out of TearDown().
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void WriterTest::put(const std::string& name, const Bytes& bytes) const
{
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, just like an empty file.
Bytes WriterTest::get(const std::string& name) const
{
    std::ifstream in(path(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> WriterTest::folderListing() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        names.push_back(fs::relative(e.path(), dir_).string());
    // The iterator's order is unspecified; sorting lets two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<EntryView> entriesOf(const Bytes& a)
{
    std::vector<EntryView> out;
    std::size_t at = ArcHeader::kSize;
    while (at + LocalHeader::kSize <= a.size()) {
        LocalHeader h;
        if (!LocalHeader::decode(a.data() + at, h))
            break;
        const auto& f = h.fields;
        out.push_back({std::string(reinterpret_cast<const char*>(a.data() + at + 30), f.nameLength), f.method, f.time, f.date,
                       f.crc32, f.compressedSize, f.uncompressedSize, at});
        // Relies on the local header holding the final compressed size and on no extra field after
        // the name. A 4-letter name with 6291456 bytes at offset 52 leads to 52 + 30 + 4 + 6291456
        // = 6291542.
        at += LocalHeader::kSize + f.nameLength + f.compressedSize;
    }
    return out;
}

bool haveUnzip()
{
    return std::system("unzip -v >/dev/null 2>&1") == 0;
}

// status receives the exit code, or -1 when the command could not be started or did not exit
// normally.
static std::string run(const std::string& command, int& status)
{
    std::string output;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return output;
    }
    char buf[65536];
    while (const std::size_t got = std::fread(buf, 1, sizeof buf, p))
        output.append(buf, got);
    const int rc = ::pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

bool unzipTests(const std::string& archive, std::string* output)
{
    int status = 0;
    const std::string text = run("unzip -t '" + archive + "' 2>&1", status);
    if (output)
        *output = text;
    // Status 1 is "warnings only": the extra bytes in front of the ZIP part.
    return (status == 0 || status == 1) && text.find("No errors detected") != std::string::npos;
}

Bytes unzipEntry(const std::string& archive, const std::string& entry)
{
    int status = 0;
    // Standard error is dropped so that warnings do not mix with the entry's bytes.
    const std::string text = run("unzip -p '" + archive + "' '" + entry + "' 2>/dev/null", status);
    return Bytes(text.begin(), text.end());
}

}  // namespace tk::archive::testing
