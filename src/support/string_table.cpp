/*
 * Builds a StringTable from the built-in tab-separated text, looks texts up by id, fills in %1 and
 * %2, and lays language-file lines over the entries. Strings() parses the built-in text once, on
 * first use, and ends the program if that parse fails.
 */
#include "support/string_table.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "support/table_text.h"

namespace tessary {

namespace res {
std::string_view StringTableText();
}

std::optional<StringTable> StringTable::Parse(std::string_view tsv, std::string* error) {
  StringTable table;
  std::string problem;
  const bool ok = ForEachTableLine(tsv, [&](int lineNumber, std::int32_t id, std::string_view text) {
    // emplace keeps the first text for an id; a repeat sets problem and returns false, which makes
    // the whole parse fail.
    if (!table.texts_.emplace(id, std::string(text)).second) {
      problem = "line " + std::to_string(lineNumber) + ": id given twice";
      return false;
    }
    return true;
  }, &problem);
  if (!ok) {
    // The message is handed out only when the caller passed somewhere to put it.
    if (error) *error = problem;
    return std::nullopt;
  }
  return table;
}

StringTable& Strings() {
  // The static is set up once, on the first call; broken built-in data aborts instead of running
  // with texts missing.
  static StringTable table = [] {
    std::string error;
    std::optional<StringTable> parsed = StringTable::Parse(res::StringTableText(), &error);
    if (!parsed) {
      std::fprintf(stderr, "The built-in string table is broken: %s\n", error.c_str());
      std::abort();
    }
    return std::move(*parsed);
  }();
  return table;
}

std::string StringTable::Get(std::int32_t id) const {
  const auto found = texts_.find(id);
  // A missing id 123 gives "#123".
  return found != texts_.end() ? found->second : "#" + std::to_string(id);
}

std::string ReplacePlaceholders(std::string_view text, std::string_view first, std::string_view second) {
  std::string out;
  out.reserve(text.size() + first.size() + second.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only %1 and %2 are placeholders: "%3" and a trailing "%" are copied as they are, and "50%1"
    // with first "x" gives "50x".
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      out += text[i + 1] == '1' ? first : second;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string StringTable::Format(std::int32_t id, std::string_view first, std::string_view second) const {
  return ReplacePlaceholders(Get(id), first, second);
}

int StringTable::ApplyLanguage(std::string_view lngText) {
  int changed = 0;
  while (!lngText.empty()) {
    const std::size_t end = lngText.find('\n');
    std::string_view line = lngText.substr(0, end);
    // The last line may lack a newline; then the rest is taken whole and the loop ends.
    lngText.remove_prefix(end == std::string_view::npos ? lngText.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    // A line without '=' is skipped silently.
    if (line.empty() || line[0] == ';' || line[0] == '#' || equals == std::string_view::npos) continue;
    std::int32_t id = 0;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + equals, id);
    // The id must be the entire text before '=', so " 12=x" and "12 =x" are skipped.
    if (ec != std::errc() || ptr != line.data() + equals) continue;
    std::string text;
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
      // Only a backslash followed by 'n' becomes a line break; any other backslash is kept.
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
        text += '\n';
        ++i;
      } else {
        text += line[i];
      }
    }
    // Adds or overwrites; changed counts applied lines, so an id given twice counts twice.
    texts_[id] = std::move(text);
    ++changed;
  }
  return changed;
}

}  // namespace tessary
