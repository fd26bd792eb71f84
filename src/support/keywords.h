#pragma once
// The keyword table: every keyword id of files and messages has exactly one text, and every text
// one id. Texts are matched without regard to letter case. An id without a text travels as "#"
// and the id in decimal. The built-in table is compiled from res/keywords.tsv.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessary {

// End headers carry their block's id with this bit set, as the readers' ParseArg hooks see them.
constexpr std::int32_t kEndHeaderBit = 0x20000000;
// The id of a header or label whose text is in no table.
constexpr std::int32_t kUnknownKeyword = -1;

class KeywordTable {
 public:
  // The table built into the program. Aborts at start-up when the table is malformed, which a
  // test catches long before any user could.
  static const KeywordTable& Builtin();

  // Parses "id<TAB>text" lines ("#" starts a comment line). Answers nothing and sets `error`
  // when a line is malformed or an id or a text appears twice.
  static std::optional<KeywordTable> Parse(std::string_view tsv, std::string* error = nullptr);

  // The text of `id`, or "#id" when it has none.
  std::string Text(std::int32_t id) const;
  // The id of `text` (without regard to case), also for the "#id" form; nothing when unknown.
  std::optional<std::int32_t> Id(std::string_view text) const;
  std::size_t Size() const { return textById_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::int32_t, std::string> textById_;
  std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> idByLowerText_;
};

}  // namespace tessary
