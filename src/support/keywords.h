#pragma once
// The keyword table: every keyword id of files and messages has exactly one text, and every text
// one id. Texts are matched without regard to letter case. An id without a text travels as "#"
// and the id in decimal. The built-in table is compiled from res/keywords.tsv.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // The same, answering kUnknownKeyword when unknown: the form the stream readers use for every
  // header and label.
  std::int32_t IdOrUnknown(std::string_view text) const;
  std::size_t Size() const { return textById_.size(); }

 private:
  // Texts are looked up for every header and label read, so by an open-addressing table of
  // compact slots: a text is held as its first and last eight bytes (zero-padded when shorter),
  // which one hash and two word compares serve without touching the text itself.
  struct Words {
    std::uint64_t head = 0, tail = 0;
    std::uint32_t length = 0;
  };
  struct Slot {
    Words words;                     // as the table spells the text, which is how we write it
    std::int32_t id = kUnknownKeyword;
    std::uint32_t lowerIndex = 0;    // into lowerTexts_
  };
  static Words WordsOf(std::string_view text);
  static std::uint32_t FoldedHash(const Words& words);
  bool InsertText(std::string_view text, std::int32_t id);

  std::unordered_map<std::int32_t, std::string> textById_;
  std::vector<std::string> lowerTexts_;
  std::vector<Slot> slots_;  // a power of two in size, at most a quarter full
};

}  // namespace tessary
