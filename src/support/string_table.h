#pragma once
// The string table: every message, column title, status text and menu text that the server shows,
// looked up by id. The built-in table is compiled from res/strings.tsv; a language file of
// "id=text" lines replaces entries of it at start-up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessary {

class StringTable {
 public:
  static std::optional<StringTable> Parse(std::string_view tsv, std::string* error = nullptr);

  // The text of `id`; an id with no text gives "#id" so a missing entry shows instead of vanishing.
  std::string Get(std::int32_t id) const;
  bool Has(std::int32_t id) const { return texts_.count(id) != 0; }
  // The text with every "%1" replaced by `first` and every "%2" by `second`.
  std::string Format(std::int32_t id, std::string_view first = {}, std::string_view second = {}) const;

  // Applies a language file: "id=text" lines, "\n" in a text standing for a line break; blank
  // lines and lines starting with ";" or "#" are passed over. Answers how many entries changed.
  int ApplyLanguage(std::string_view lngText);

 private:
  std::unordered_map<std::int32_t, std::string> texts_;
};

// The table the program runs with: the built-in one, with any language file applied.
StringTable& Strings();

// Replaces every "%1" with `first` and every "%2" with `second` in one pass, so a value that
// itself holds "%2" is never expanded again.
std::string ReplacePlaceholders(std::string_view text, std::string_view first, std::string_view second);

}  // namespace tessary
