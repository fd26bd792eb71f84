/*
 * Reads the res/ text tables. ForEachTableLine splits the input on newlines, drops a trailing
 * carriage return, and skips empty and "#" lines. It then parses the id before the first tab and
 * hands the unescaped rest to the callback, stopping at the first malformed line or refused entry.
 */
#include "support/table_text.h"

#include <charconv>

namespace tessary {

// A backslash before any other character, or at the very end, is kept as it is: "\q" stays two
// characters.
static std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool ForEachTableLine(std::string_view tsv,
                      const std::function<bool(int, std::int32_t, std::string_view)>& entry,
                      std::string* error) {
  int lineNumber = 0;
  while (!tsv.empty()) {
    const std::size_t end = tsv.find('\n');
    std::string_view line = tsv.substr(0, end);
    // With no newline left the whole remainder is used, so a last line without a line break is
    // still read.
    tsv.remove_prefix(end == std::string_view::npos ? tsv.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    std::int32_t id = 0;
    const char* idEnd = line.data() + (tab == std::string_view::npos ? line.size() : tab);
    const auto [ptr, ec] = std::from_chars(line.data(), idEnd, id);
    if (tab == std::string_view::npos || ec != std::errc() || ptr != idEnd) {
      if (error) *error = "line " + std::to_string(lineNumber) + ": expected id, tab, text";
      return false;
    }
    if (!entry(lineNumber, id, Unescape(line.substr(tab + 1)))) {
      // An error the callback already wrote is kept; only an empty error gets this text.
      if (error && error->empty()) *error = "line " + std::to_string(lineNumber) + ": entry refused";
      return false;
    }
  }
  return true;
}

}  // namespace tessary
