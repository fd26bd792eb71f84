#include "support/keywords.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "support/strings.h"
#include "support/table_text.h"

namespace tessary {

namespace res {
std::string_view KeywordTableText();
}

const KeywordTable& KeywordTable::Builtin() {
  static const KeywordTable table = [] {
    std::string error;
    std::optional<KeywordTable> parsed = Parse(res::KeywordTableText(), &error);
    if (!parsed) {
      std::fprintf(stderr, "The built-in keyword table is broken: %s\n", error.c_str());
      std::abort();
    }
    return std::move(*parsed);
  }();
  return table;
}

static bool IsKeywordText(std::string_view text) {
  if (text.empty() || !((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::optional<KeywordTable> KeywordTable::Parse(std::string_view tsv, std::string* error) {
  KeywordTable table;
  std::string problem;
  const bool ok = ForEachTableLine(tsv, [&](int lineNumber, std::int32_t id, std::string_view text) {
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (id < 0 || id >= kEndHeaderBit) problem = where + "id out of range";
    else if (!IsKeywordText(text)) problem = where + "keyword text must be letters and digits";
    else if (!table.textById_.emplace(id, std::string(text)).second) problem = where + "id given twice";
    else if (!table.idByLowerText_.emplace(ToLowerAscii(text), id).second) problem = where + "text given twice";
    return problem.empty();
  }, &problem);
  if (!ok) {
    if (error) *error = problem;
    return std::nullopt;
  }
  return table;
}

std::string KeywordTable::Text(std::int32_t id) const {
  const auto found = textById_.find(id);
  return found != textById_.end() ? found->second : "#" + std::to_string(id);
}

std::optional<std::int32_t> KeywordTable::Id(std::string_view text) const {
  if (!text.empty() && text[0] == '#') {
    std::int32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data() + 1, end, id);
    if (ec == std::errc() && ptr == end && id >= 0 && id < kEndHeaderBit) return id;
    return std::nullopt;
  }
  char lower[64];
  if (text.size() > sizeof lower) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) lower[i] = ToLowerAscii(text[i]);
  const auto found = idByLowerText_.find(std::string_view(lower, text.size()));
  if (found == idByLowerText_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tessary
