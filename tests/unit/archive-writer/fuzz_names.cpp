// Fuzz target for the name and wildcard helpers, which see names from outside (archive entry
// names, file names found on disk). The input is two texts split at the first NUL byte.
// Checks: no crash, the pieces of a path fit together, and WildcardMatch agrees with the
// plain recursive matcher on short texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archive/names.h"

using namespace tk::archive;

namespace {

bool onlyStars(std::string_view s)
{
    return s.find_first_not_of('*') == std::string_view::npos;
}

// The matcher as plain recursion over remainders, without remembering results.
bool plainMatch(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == '?' || b[j] == '?') {
            ++i;
            ++j;
        } else if (a[i] == '*') {
            if (i + 1 == a.size())
                return true;
            for (std::size_t k = j; k < b.size(); ++k)
                if (plainMatch(a.substr(i + 1), b.substr(k)))
                    return true;
            return false;
        } else if (b[j] == '*') {
            if (j + 1 == b.size())
                return true;
            for (std::size_t k = i; k < a.size(); ++k)
                if (plainMatch(a.substr(k), b.substr(j + 1)))
                    return true;
            return false;
        } else if (NationalUpCase(a[i]) == NationalUpCase(b[j])) {
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return onlyStars(a.substr(i)) && onlyStars(b.substr(j));
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto nul = all.find('\0');
    const std::string_view a = all.substr(0, nul);
    const std::string_view b = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

    const bool match = WildcardMatch(a, b);
    if (a.size() <= 10 && b.size() <= 10)
        check(match == plainMatch(a, b));
    FileMaskMatch(a, b);

    for (const std::string_view p : {a, b}) {
        const std::string folder = FolderOf(p), name = FileNameOf(p);
        check(p.find('/') == std::string_view::npos ? folder.empty() && name == p : folder + "/" + name == p);
        check(FileExtOf(p).size() <= 3);
        check(name.compare(0, BaseNameOf(p).size(), BaseNameOf(p)) == 0);
    }
    return 0;
}
