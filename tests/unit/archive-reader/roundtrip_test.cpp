// Archives written by TZip read back by TUnZip, and by Info-ZIP unzip as an independent reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "archive/tunzip.h"
#include "archive/tzip.h"
#include "archive/zip_format.h"
#include "sample_data.h"
#include "test_support.h"

namespace tk::archive::test {
namespace {

namespace fs = std::filesystem;

// The bytes that `unzip -p archive entry` prints, or nullopt when unzip cannot be run.
std::optional<Bytes> infoZipOutput(const fs::path& archive, const std::string& entry)
{
    // The single quotes keep spaces and wildcards from the shell, so neither argument may contain
    // a single quote itself. Error output is dropped to keep warnings out of the test log.
    const std::string command = "unzip -p '" + archive.string() + "' '" + entry + "' 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    Bytes out;
    std::uint8_t block[65536];
    // Reads until the pipe is at its end, so that unzip has written everything before pclose waits
    // for it.
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        out.insert(out.end(), block, block + got);
    // This is a wait status, not the exit code, hence the macros below. A shell that finds no
    // unzip exits with 127, which gives nullopt.
    const int status = ::pclose(pipe);
    // unzip warns about the 52 bytes before the ZIP part and then exits with 1.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return out;
}

bool haveInfoZip()
{
    // The shell returns a status other than 0 when there is no such command.
    return std::system("unzip -v >/dev/null 2>&1") == 0;
}

// make is a function so that the larger samples are built when their test runs, not when the test
// list is set up.
struct Input {
    const char* name;
    std::function<Bytes()> make;
};

class RoundTrip : public ::testing::TestWithParam<Input> {};

TEST_P(RoundTrip, WriterOutputReadsBackExactly)
{
    const Bytes original = GetParam().make();
    TempDir work;
    writeFile(work.path() / "imgbkp", original);
    const fs::path archive = work.path() / "backup.tkz";

    TZip zip;
    // Exactly 16 bytes are copied, without a terminating zero.
    std::memcpy(zip.Signature.data(), kImageBackupSignature, 16);
    std::vector<std::string> writerMessages;
    zip.OnError = [&](TZipBase&, const std::string& m) { writerMessages.push_back(m); };
    // Fatal, because without an archive the rest has nothing to read.
    ASSERT_TRUE(zip.Compress(archive.string(), {(work.path() / "imgbkp").string()}, "")) << writerMessages.size();

    TUnZip unzip;
    std::vector<std::string> messages;
    unzip.OnError = [&](TZipBase&, const std::string& m) { messages.push_back(m); };
    unzip.SetArcName(archive.string());
    unzip.SetExtrPath((work.path() / "out").string());
    EXPECT_TRUE(unzip.Extract());
    EXPECT_FALSE(unzip.HadProblems());
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The file was added by its full path but comes out under its bare name, directly in the
    // output folder.
    EXPECT_EQ(readFile(work.path() / "out" / "imgbkp"), original);
    // MS-DOS times count in steps of two seconds.
    const auto seconds = [](const fs::path& p) {
        return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(fs::last_write_time(p)));
    };
    const auto packed = seconds(work.path() / "imgbkp");
    const auto extracted = seconds(work.path() / "out" / "imgbkp");
    // The stored time may be rounded down but not up: a file changed at second 13 comes back as
    // 12, so the difference is 0 or 1.
    EXPECT_LE(extracted, packed);
    EXPECT_LT(packed - extracted, 2);

    // The skip stands after the checks of the own reader, so those count on machines without unzip
    // too.
    if (!haveInfoZip())
        GTEST_SKIP() << "Info-ZIP unzip is not installed";
    const auto independent = infoZipOutput(archive, "imgbkp");
    // Must be fatal, since the next line dereferences the optional.
    ASSERT_TRUE(independent.has_value());
    EXPECT_EQ(*independent, original);
}

// The inputs run from no bytes at all to a megabyte. Their names become test names, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, RoundTrip,
                         ::testing::Values(Input{"empty", [] { return Bytes{}; }},
                                           Input{"oneByte", [] { return Bytes{0x41}; }},
                                           Input{"threeBytes", [] { return Bytes{'a', 'b', 'c'}; }},
                                           Input{"text", [] { return sample::text(300000); }},
                                           Input{"incompressible", [] { return sample::incompressible(70000); }},
                                           Input{"mixedBinary", [] { return sample::mixedBinary(1 << 20); }},
                                           Input{"jffs2Dump", [] { return sample::jffs2Dump(); }},
                                           Input{"oneRepeatedByte", [] { return Bytes(200000, 0x00); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tk::archive::test
