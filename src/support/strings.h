#pragma once
// Text and path helpers shared by the whole server. Strings are 8-bit byte strings; letter case
// is folded for ASCII only. Paths use "/" inside the server; "\" is accepted wherever a path was
// read from a file, a peer or a user.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

using String = std::string;

// --- Letter case --------------------------------------------------------------------------

constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0 or >0 like strcmp, with ASCII letters folded to lower case.
int CompareNoCase(std::string_view a, std::string_view b);

// Natural order for version texts: runs of digits compare as numbers, other characters without
// regard to letter case, so "9.5" < "16.0" < "16.0b" < "16.1".
int CompareNatural(std::string_view a, std::string_view b);

// --- Substrings (never throw: positions and counts are clamped) ----------------------------

// Index of the first occurrence of `what` at or after `from`, or -1.
int Find(std::string_view text, std::string_view what, std::size_t from = 0);
std::string Left(std::string_view text, std::size_t count);
std::string Right(std::string_view text, std::size_t count);
std::string Mid(std::string_view text, std::size_t first, std::size_t count = std::string::npos);
// Replaces every occurrence of `what` (an empty `what` replaces nothing); answers how many.
int Replace(std::string& text, std::string_view what, std::string_view with);
std::string TrimRight(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);

// --- Paths ---------------------------------------------------------------------------------

// "\" becomes "/".
std::string NormalizeSeparators(std::string_view path);
// True for "/x", "\x", "//server/x" and drive paths such as "C:\x" or "C:/x".
bool IsAbsolutePath(std::string_view path);
// The folder part without its last separator: "/a/b/c.txt" gives "/a/b", "/c.txt" gives "/",
// "c.txt" gives "".
std::string GetPathOnly(std::string_view path);
// The last element: "/a/b/c.txt" gives "c.txt".
std::string GetNameOnly(std::string_view path);
// The suffix of the last element without its dot: "/a/b.d/c.tar.gz" gives "gz"; none gives "".
std::string GetSuffixOnly(std::string_view path);
// The path without the suffix and its dot: "/a/c.txt" gives "/a/c".
std::string GetWithoutSuffix(std::string_view path);
// "/a/b/c.txt" gives "c".
std::string GetNameOnlyWithoutSuffix(std::string_view path);
// "." and ".." elements resolved, repeated separators folded, "/" separators.
std::string NormalizePath(std::string_view path);
// `path` made absolute against the folder of `baseFile` (a file, not a folder); an absolute
// `path` is only normalised. An empty `path` stays empty.
std::string GetAbsolutePath(std::string_view path, std::string_view baseFile);
// The inverse: `path` relative to the folder of `baseFile`, with "/" separators ("../x/y.prj").
// A path on another drive or with no absolute form stays as it is.
std::string GetRelativePath(std::string_view path, std::string_view baseFile);
// The output file name for one frame: the number, zero-padded to four digits, goes before the
// suffix ("shot.tga", 12 gives "shot0012.tga"; "shot", 12 gives "shot0012"). Wider numbers keep
// all their digits.
std::string NumberFrame(std::string_view fileName, std::int64_t frame);
// The decimal number at the very end of the text ("Frame 12" gives 12), 0 when there is none.
std::int64_t GetEndingNumber(std::string_view text);
// The path shortened to at most `maxChars` characters by putting "..." in place of folders,
// keeping the first element and as much of the end as fits ("/home/…/shots/a.tga").
std::string GetAbbreviated(std::string_view path, std::size_t maxChars);
// The absolute, normalised form of a file name.
std::string GetUNCFileName(std::string_view path);
// The file's name without folder and suffix; used to match names across folders.
std::string GetFileNamesMatchName(std::string_view path);

}  // namespace tessary
