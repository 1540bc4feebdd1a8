// File names and masks compared without the platform's own matching. The routines work on
// single-byte text (letter case folded by the Windows-1250 table of NationalUpCase), keep no
// state, and use '/' as the folder separator.
//
// A mask's base name and extension are matched apart (FileMaskMatch), so "*.*" matches names
// with and without an extension.
#pragma once

#include <string>
#include <string_view>

namespace tk::archive {

// Upper case of one byte: the 22 Czech/Slovak lower-case letters of Windows-1250 and 'a'..'z'.
char NationalUpCase(char c);

// Part before the last '/', without it; empty when there is none.
std::string FolderOf(std::string_view path);
// Part after the last '/'; the whole path when there is none.
std::string FileNameOf(std::string_view path);
// FileNameOf cut before its first dot.
std::string BaseNameOf(std::string_view path);
// Up to 3 characters after the last dot of the file name part; empty when it has no dot.
std::string FileExtOf(std::string_view path);

// '*' (any run, also empty) and '?' (one character; it also takes up a '*' of the other text)
// are wildcards in both texts; letters compare through NationalUpCase.
bool WildcardMatch(std::string_view a, std::string_view b);

// Same folder (byte for byte), base names and extensions matching by WildcardMatch.
// Callers pass absolute paths (see absolutePath).
bool FileMaskMatch(std::string_view a, std::string_view b);

// path made absolute against the current folder, "." and ".." resolved by text.
std::string absolutePath(const std::string& path);

}  // namespace tk::archive
