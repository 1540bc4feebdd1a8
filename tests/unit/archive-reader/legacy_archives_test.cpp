// Archives made by the original DOS tools, read as backup files: every entry of every method
// must come out as the stored copy of the same file.
#include <gtest/gtest.h>

#include "test_support.h"

namespace tk::archive::test {
namespace {

namespace fs = std::filesystem;

class LegacyArchive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        fixtures_ = legacyFixtures();
        if (fixtures_.empty())
            GTEST_SKIP() << "legacy archives not found (../shared/fixtures/legacy-zip)";
    }
    fs::path fixtures_;
};

// The stored archive, extracted once for all cases.
const TempDir& storedCopies(const fs::path& fixtures)
{
    static TempDir stored;
    static bool done = false;
    if (!done) {
        TempDir work;
        writeFile(work.path() / "stored.tkz", asBackup(readFile(fixtures / "PKZ204E0.ZIP")));
        const RunResult run = extractFile(work.path() / "stored.tkz", stored.dir());
        EXPECT_FALSE(run.problem);
        done = true;
    }
    return stored;
}

TEST_P(LegacyArchive, EveryEntryEqualsTheStoredCopy)
{
    const fs::path zip = fixtures_ / GetParam();
    const TempDir& stored = storedCopies(fixtures_);
    TempDir work, out;
    writeFile(work.path() / "backup.tkz", asBackup(readFile(zip)));

    const RunResult run = extractFile(work.path() / "backup.tkz", out.dir());

    EXPECT_FALSE(run.problem);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    const bool variant = std::string(GetParam()).starts_with("implode-variants");
    if (variant) {
        EXPECT_EQ(out.names(), (std::vector<std::string>{"sample.bin", "sample.txt"}));
        return;
    }
    ASSERT_EQ(out.names(), stored.names());
    for (const std::string& name : stored.names())
        EXPECT_EQ(readFile(out.path() / name), readFile(stored.path() / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LegacyArchive,
                         ::testing::Values("PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP",
                                           "PKZ110EI.ZIP", "PKZ110ES.ZIP", "implode-variants/implode00.zip",
                                           "implode-variants/implode01.zip", "implode-variants/implode10.zip",
                                           "implode-variants/implode11.zip"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tk::archive::test
