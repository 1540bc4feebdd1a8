/*
 * Checks wildcard matching, file masks, path splitting, case folding and absolute paths against
 * tables and single literals. Names are treated as single-byte text, so national letters are
 * written as byte escapes. One table serves both matchers, and a tag in each row picks the
 * function to call.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/names.h"

using namespace tk::archive;

namespace {

// The routine "wild" selects WildcardMatch, and any other text selects FileMaskMatch.
struct MatchCase {
    const char* routine;
    std::string a, b;
    bool expected;
};

// Windows-1250 bytes for the national letters.
const std::string kZlutUpper = "\x8E" "LU" "\x8D";  // ŽLUŤ
const std::string kZlutLower = "\x9E" "lu" "\x9D";  // žluť

TEST(NameMatching, TableOfWildcardAndMaskCases)
{
    const MatchCase cases[] = {
        {"wild", "", "", true},
        {"wild", "", "**", true},
        {"wild", "", "a", false},
        {"wild", "JIMG", "jimg", true},
        {"wild", kZlutUpper, kZlutLower, true},
        {"wild", "\xA5", "\xB9", false},  // Ą, ą: not in the table
        {"wild", "a*c", "abbbc", true},
        {"wild", "a*c", "ab", false},
        {"wild", "abc", "a*", true},
        {"wild", "?", "*", true},
        {"wild", "??", "*", false},
        {"wild", "*", "??", false},
        {"wild", "*", "ab", true},
        {"wild", "*.*", "jimg", false},
        {"wild", "a*b*", "ab", true},
        {"wild", "x*y", "x", false},
        {"mask", "/t/*.*", "/t/jimg", true},
        {"mask", "/t/*", "/t/a.x", false},
        {"mask", "/t/flash.old.tkz", "/t/FLASH.tkz", true},
        {"mask", "/T/a", "/t/a", false},
        {"mask", "/t/jimg", "/t/sub/jimg", false},
        {"mask", "/t/a.TKZ", "/t/A.tkz", true},
        {"mask", "/x.d/f", "/x.d/f.d", false},
    };
    for (const auto& c : cases) {
        const bool wild = std::string(c.routine) == "wild";
        const bool got = wild ? WildcardMatch(c.a, c.b) : FileMaskMatch(c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.routine << " '" << c.a << "' '" << c.b << "'";
        // Wildcards may stand on either side, so the swapped call must agree. Mask rows are tried
        // in the given order alone.
        if (wild) {
            EXPECT_EQ(WildcardMatch(c.b, c.a), c.expected) << "swapped '" << c.b << "' '" << c.a << "'";
        }
    }
}

TEST(NameMatching, PathPieces)
{
    struct Piece {
        std::string path, folder, name, base, ext;
    };
    // The base ends at the first dot of the name and the extension follows the last one, cut to
    // three characters. So "a.tar.gz" gives "a" and "gz", and the two pieces need not rebuild the
    // name. Dots in the folder do not count.
    const Piece pieces[] = {
        {"/a/b.c", "/a", "b.c", "b", "c"},
        {"jimg", "", "jimg", "jimg", ""},
        {"/t/a.tar.gz", "/t", "a.tar.gz", "a", "gz"},
        {"a.jpeg", "", "a.jpeg", "a", "jpe"},
        {"/x.d/f", "/x.d", "f", "f", ""},
        {"/t/", "/t", "", "", ""},
        {"dir/C:x", "dir", "C:x", "C:x", ""},
    };
    for (const auto& p : pieces) {
        EXPECT_EQ(FolderOf(p.path), p.folder) << p.path;
        EXPECT_EQ(FileNameOf(p.path), p.name) << p.path;
        EXPECT_EQ(BaseNameOf(p.path), p.base) << p.path;
        EXPECT_EQ(FileExtOf(p.path), p.ext) << p.path;
    }
    // A long folder part is compared whole: paths that share only their last characters differ.
    const std::string tail(300, 'x');
    EXPECT_FALSE(FileMaskMatch("/a" + tail + "/f", "/b" + tail + "/f"));
}

TEST(NameMatching, NationalUpCaseFoldsOnlyItsLetters)
{
    EXPECT_EQ(NationalUpCase('a'), 'A');
    EXPECT_EQ(NationalUpCase('z'), 'Z');
    EXPECT_EQ(NationalUpCase('A'), 'A');
    EXPECT_EQ(NationalUpCase('1'), '1');
    // Bytes from 0x80 up are negative where char is signed, so these cases would also expose a
    // table lookup that uses the plain char as its index.
    EXPECT_EQ(NationalUpCase('\xF8'), '\xD8');  // ř
    EXPECT_EQ(NationalUpCase('\xBE'), '\xBC');  // ľ
    EXPECT_EQ(NationalUpCase('\xB3'), '\xB3');  // ł stays
    EXPECT_EQ(NationalUpCase('\xFF'), '\xFF');
}

TEST(NameMatching, AbsolutePathResolvesDotsByText)
{
    EXPECT_EQ(absolutePath("/t/./x/../a.tkz"), "/t/a.tkz");
    // A trailing slash is dropped, except for the root, which would otherwise become empty.
    EXPECT_EQ(absolutePath("/t/dir/"), "/t/dir");
    EXPECT_EQ(absolutePath("/"), "/");
    // The rest of this result depends on the working directory, so just the leading slash is
    // checked.
    EXPECT_EQ(absolutePath("rel").front(), '/');
}

}  // namespace
