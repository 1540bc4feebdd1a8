/*
 * Splits paths at '/' and matches file names against masks on single bytes. FileMaskMatch requires
 * equal folders, then sends base names and extensions separately through WildcardMatch, whose
 * Matcher lives for one comparison. Both arguments are cut by the same functions, so either may be
 * the mask.
 */
#include "names.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tk::archive {

namespace {

// Windows-1250 lower-case letters and their capitals.
constexpr unsigned char kNationalLower[] = {0xFC, 0xE9, 0xEF, 0xE4, 0xE8, 0xEC, 0xE5, 0xBE, 0x9E, 0xF4, 0xF6,
                                            0xF9, 0xFD, 0x9D, 0xE1, 0xED, 0xF3, 0xFA, 0xF2, 0x9A, 0xF8, 0xE0};
constexpr unsigned char kNationalUpper[] = {0xDC, 0xC9, 0xCF, 0xC4, 0xC8, 0xCC, 0xC5, 0xBC, 0x8E, 0xD4, 0xD6,
                                            0xD9, 0xDD, 0x8D, 0xC1, 0xCD, 0xD3, 0xDA, 0xD2, 0x8A, 0xD8, 0xC0};
// The tables are paired by index: 0xE9 at index 1 becomes 0xC9. A letter must be added to both at
// the same place.
static_assert(sizeof kNationalLower == 22 && sizeof kNationalUpper == 22);

constexpr char kSeparator = '/';

// Wildcard match of a[i..] against b[j..]. The result depends only on (i, j), so each pair is
// worked out once: many '*' in long texts stay cheap.
class Matcher {
public:
    // The extra row and column give (0, 0) a slot even for empty texts.
    Matcher(std::string_view a, std::string_view b)
        : a_(a), b_(b), memo_((a.size() + 1) * (b.size() + 1), kUnknown)
    {
    }

    bool match(std::size_t i, std::size_t j)
    {
        // This reference stays valid through the recursion because memo_ is never resized. compute
        // calls back with a larger i or j, so it does not meet its own unfinished slot.
        std::uint8_t& slot = memo_[i * (b_.size() + 1) + j];
        if (slot == kUnknown)
            slot = compute(i, j) ? kYes : kNo;
        return slot == kYes;
    }

private:
    static constexpr std::uint8_t kUnknown = 0, kNo = 1, kYes = 2;

    bool compute(std::size_t i, std::size_t j)
    {
        while (i < a_.size() && j < b_.size()) {
            // Tested before the star branches, so a '?' facing a '*' moves both texts on by one
            // and opens no run.
            if (a_[i] == '?' || b_[j] == '?') {
                ++i;
                ++j;
            } else if (a_[i] == '*') {
                if (i + 1 == a_.size())
                    return true;
                // The star swallows b_[j..k). The end itself need not be tried: a rest of stars
                // alone already matches at k = j.
                for (std::size_t k = j; k < b_.size(); ++k)
                    if (match(i + 1, k))
                        return true;
                return false;
            } else if (b_[j] == '*') {
                if (j + 1 == b_.size())
                    return true;
                for (std::size_t k = i; k < a_.size(); ++k)
                    if (match(k, j + 1))
                        return true;
                return false;
            } else if (NationalUpCase(a_[i]) == NationalUpCase(b_[j])) {
                ++i;
                ++j;
            } else {
                return false;
            }
        }
        // One text is used up here; the other may have stars left, so "ab*" matches "ab" but "abc"
        // does not.
        return onlyStars(a_.substr(i)) && onlyStars(b_.substr(j));
    }

    static bool onlyStars(std::string_view s) { return s.find_first_not_of('*') == std::string_view::npos; }

    std::string_view a_, b_;
    std::vector<std::uint8_t> memo_;
};

}  // namespace

char NationalUpCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    for (std::size_t k = 0; k < sizeof kNationalLower; ++k)
        if (kNationalLower[k] == u)
            return static_cast<char>(kNationalUpper[k]);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(u & ~0x20u);
    return c;
}

std::string FolderOf(std::string_view path)
{
    const auto slash = path.rfind(kSeparator);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path)
{
    const auto slash = path.rfind(kSeparator);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BaseNameOf(std::string_view path)
{
    std::string name = FileNameOf(path);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

std::string FileExtOf(std::string_view path)
{
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    // "x.html" gives "htm", and "x." gives an empty text because dot + 1 may equal the length.
    return name.substr(dot + 1, 3);
}

bool WildcardMatch(std::string_view a, std::string_view b)
{
    return Matcher(a, b).match(0, 0);
}

bool FileMaskMatch(std::string_view a, std::string_view b)
{
    return FolderOf(a) == FolderOf(b) && WildcardMatch(BaseNameOf(a), BaseNameOf(b)) &&
           WildcardMatch(FileExtOf(a), FileExtOf(b));
}

std::string absolutePath(const std::string& path)
{
    // With an error code, absolute does not throw on a file system error; the path is then
    // normalised as it was given.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        p = std::filesystem::path(path);
    std::string out = p.lexically_normal().string();
    // "dir/." and "dir/" normalise to "dir/": drop the trailing separator except for the root.
    while (out.size() > 1 && out.back() == kSeparator)
        out.pop_back();
    return out;
}

}  // namespace tk::archive
