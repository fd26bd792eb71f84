/*
 * Text helpers that change case only for ASCII letters, and path helpers that accept '/' and '\\'
 * and a drive letter and give results with '/'. The path functions build on one another:
 * LastSeparator and SuffixDot find the parts of a name, and NormalizePath resolves "." and ".."
 * for the absolute and relative forms.
 */
#include "support/strings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace tessary {

// Only 'a' to 'z' change; bytes above 127 keep their value.
static char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The size check decides unequal lengths without a character loop.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Bytes compare as unsigned, so bytes above 127 sort after ASCII; a prefix sorts first: "ab"
// before "abc".
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(ToLowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(ToLowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Letters compare without regard to case and digit runs by value, so "frame9" sorts before
// "frame10".
int CompareNatural(std::string_view a, std::string_view b) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Compare the digit runs as numbers of any length: without leading zeros, the longer run is
      // the larger number; runs of one length compare digit by digit.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      // "007" against "10": the zeros are skipped, run lengths 1 and 2, so 7 sorts first; "07" and
      // "7" compare equal and the loop goes on.
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      for (; i < endA; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      // i and j now stand just after both digit runs.
      continue;
    }
    const auto ca = static_cast<unsigned char>(ToLowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(ToLowerAscii(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // Equal so far: the text with characters left over sorts after.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int Find(std::string_view text, std::string_view what, std::size_t from) {
  // A start past the end gives -1; a start equal to the size can only find an empty `what`.
  if (from > text.size()) return -1;
  const std::size_t at = text.find(what, from);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string Left(std::string_view text, std::size_t count) { return std::string(text.substr(0, count)); }

std::string Right(std::string_view text, std::size_t count) {
  // A count over the length gives the whole text.
  count = std::min(count, text.size());
  return std::string(text.substr(text.size() - count));
}

std::string Mid(std::string_view text, std::size_t first, std::size_t count) {
  // A start at or past the end gives empty; substr clips the count.
  if (first >= text.size()) return {};
  return std::string(text.substr(first, count));
}

int Replace(std::string& text, std::string_view what, std::string_view with) {
  // An empty `what` would match everywhere, so nothing is replaced.
  if (what.empty()) return 0;
  int replaced = 0;
  std::string out;
  std::size_t pos = 0;
  // The search goes on after each match, so replacing "aa" in "aaa" replaces once, and inserted
  // text is never searched.
  for (std::size_t at; (at = text.find(what, pos)) != std::string::npos; pos = at + what.size()) {
    out.append(text, pos, at - pos);
    out.append(with);
    ++replaced;
  }
  // Without a match, text stays untouched.
  if (replaced == 0) return 0;
  out.append(text, pos, std::string::npos);
  text = std::move(out);
  return replaced;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(0, end));
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Running to i == size emits the last part, so "a,,b" gives three parts and "" gives one empty
  // part.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// --- Paths ---------------------------------------------------------------------------------

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Only a letter followed by ':' counts: "C:" does, "1:" does not.
static bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string NormalizeSeparators(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  // "/x", "\\x" and "C:/x" are absolute; "C:x" is not.
  return (!path.empty() && IsSeparator(path[0])) || (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]));
}

static std::size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

std::string GetPathOnly(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  // "C:file" gives "C:"; a bare name gives empty.
  if (at == std::string_view::npos) return HasDrive(path) ? std::string(path.substr(0, 2)) : std::string();
  // "/file" and "\\file" both give "/".
  if (at == 0) return "/";
  // "C:\\file" gives "C:/", so the drive root keeps its separator.
  if (at == 2 && HasDrive(path)) return NormalizeSeparators(path.substr(0, 3));
  return NormalizeSeparators(path.substr(0, at));
}

std::string GetNameOnly(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  if (at != std::string_view::npos) return std::string(path.substr(at + 1));
  // "C:name" gives "name".
  return std::string(HasDrive(path) ? path.substr(2) : path);
}

// Index of the suffix's dot inside `path`, or npos. A leading dot (".profile") is no suffix.
static std::size_t SuffixDot(std::string_view path) {
  const std::size_t sep = LastSeparator(path);
  const std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot at or before the name's start belongs to a folder or starts the name: "dir.v1/file" and
  // ".profile" have no suffix.
  if (dot == std::string_view::npos || dot <= nameStart) return std::string_view::npos;
  return dot;
}

std::string GetSuffixOnly(std::string_view path) {
  const std::size_t dot = SuffixDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string GetWithoutSuffix(std::string_view path) {
  // With npos, substr keeps the whole path.
  return std::string(path.substr(0, SuffixDot(path)));
}

std::string GetNameOnlyWithoutSuffix(std::string_view path) { return GetWithoutSuffix(GetNameOnly(path)); }

std::string NormalizePath(std::string_view path) {
  const std::string unified = NormalizeSeparators(path);
  std::string_view rest = unified;
  std::string root;
  // The drive is set apart so that ".." can never remove it.
  if (HasDrive(rest)) {
    root = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && rest[0] == '/';
  // "//server/share" keeps both leading slashes; a path with a drive is never a network path.
  const bool network = absolute && rest.size() > 1 && rest[1] == '/' && root.empty();
  if (absolute) root += network ? "//" : "/";

  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    if (part.empty() || part == ".") {
      // dropped
    } else if (part == "..") {
      // A relative path keeps the ".." it cannot resolve: "../../a" stays, "a/../.." gives "..".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);  // above the root of an absolute path: stays at the root
    } else {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // "." and "a/.." would come out empty and become "."; "/.." keeps its root "/".
  if (out.empty() && !path.empty()) out = ".";
  return out;
}

std::string GetAbsolutePath(std::string_view path, std::string_view baseFile) {
  if (path.empty()) return {};
  // A relative path without a base is only normalized, not joined to the working folder.
  if (IsAbsolutePath(path) || baseFile.empty()) return NormalizePath(path);
  // The base is a file, so its folder is used: "pools/x.rpl" with "/jobs/main.rpl" gives
  // "/jobs/pools/x.rpl".
  std::string folder = GetPathOnly(baseFile);
  if (folder.empty()) return NormalizePath(path);
  return NormalizePath(folder + "/" + std::string(path));
}

std::string GetRelativePath(std::string_view path, std::string_view baseFile) {
  // Relative inputs come back unchanged.
  if (path.empty() || !IsAbsolutePath(path) || !IsAbsolutePath(baseFile)) return std::string(path);
  const std::vector<std::string> target = Split(NormalizePath(path), '/');
  const std::vector<std::string> base = Split(NormalizePath(GetPathOnly(baseFile)), '/');
  // Both split to a first element that is the root ("" or a drive); other roots cannot be related.
  if (target.empty() || base.empty() || !EqualsNoCase(target[0], base[0])) return std::string(path);
  std::size_t common = 0;
  while (common < target.size() && common < base.size() && target[common] == base[common]) ++common;
  std::string out;
  for (std::size_t i = common; i < base.size(); ++i) {
    // Empty parts give no "../": a base "/x.rpl" splits its folder into "" and "".
    if (!base[i].empty()) out += "../";
  }
  for (std::size_t i = common; i < target.size(); ++i) {
    out += target[i];
    if (i + 1 < target.size()) out += '/';
  }
  return out;
}

std::string NumberFrame(std::string_view fileName, std::int64_t frame) {
  // Padded to four digits: 7 gives "0007", -7 gives "-0007", 12345 stays.
  std::string digits = std::to_string(frame < 0 ? -frame : frame);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  if (frame < 0) digits.insert(0, 1, '-');
  const std::size_t dot = SuffixDot(fileName);
  if (dot == std::string_view::npos) return std::string(fileName) + digits;
  // "out.png" and frame 12 give "out0012.png"; a name without a suffix gets the digits at its end.
  return std::string(fileName.substr(0, dot)) + digits + std::string(fileName.substr(dot));
}

std::int64_t GetEndingNumber(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

std::string GetAbbreviated(std::string_view path, std::size_t maxChars) {
  if (path.size() <= maxChars) return std::string(path);
  const std::string_view ellipsis = "...";
  // Keep the root and first folder ("/home/", "C:\\Work\\"), then the longest tail that starts at
  // a separator and still fits.
  const std::size_t headEnd = path.find_first_of("/\\", IsAbsolutePath(path) ? (HasDrive(path) ? 3 : 1) : 0);
  if (headEnd != std::string_view::npos) {
    const std::string_view head = path.substr(0, headEnd + 1);
    // Tails are tried longest first: "/home/user/projects/pool.rpl" with 20 gives
    // "/home/.../pool.rpl", 18 characters.
    for (std::size_t sep = path.find_first_of("/\\", headEnd + 1); sep != std::string_view::npos;
         sep = path.find_first_of("/\\", sep + 1)) {
      const std::string_view tail = path.substr(sep);
      if (head.size() + ellipsis.size() + tail.size() <= maxChars)
        return std::string(head) + std::string(ellipsis) + std::string(tail);
    }
  }
  // When no tail fits, the path's end is cut wherever the count falls; a limit of 3 or less gives
  // only dots.
  if (maxChars <= ellipsis.size()) return std::string(ellipsis.substr(0, maxChars));
  return std::string(ellipsis) + Right(path, maxChars - ellipsis.size());
}

std::string GetUNCFileName(std::string_view path) {
  // A relative path is joined to the current working folder before normalizing.
  if (IsAbsolutePath(path)) return NormalizePath(path);
  std::error_code error;
  const std::string cwd = std::filesystem::current_path(error).string();
  return NormalizePath(cwd + "/" + std::string(path));
}

// "/a/b.c.rpl" gives "b.c": only the last suffix goes.
std::string GetFileNamesMatchName(std::string_view path) { return GetNameOnlyWithoutSuffix(path); }

}  // namespace tessary
