/*
 * Builds and queries the case-insensitive keyword table. Parse reads "id<TAB>text" lines through
 * ForEachTableLine, records each id's text in textById_ and passes the text to InsertText.
 * InsertText places a Slot in an open-addressing array, probed linearly from FoldedHash, and keeps
 * the lowered text in lowerTexts_. Lookups by text hash the same Words and walk the same probe
 * sequence until they reach an empty slot. Builtin parses the compiled-in text once, on first use,
 * and aborts the process when it is malformed.
 */
#include "support/keywords.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "support/strings.h"
#include "support/table_text.h"

namespace tessary {

namespace res {
std::string_view KeywordTableText();
}

const KeywordTable& KeywordTable::Builtin() {
  // A function-local static is initialised once, thread-safely, so every caller of Builtin shares
  // one table.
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
  // ASCII ranges are spelled out, so the locale never changes which texts pass; the first
  // character must be a letter, e.g. "a1" passes and "1a" does not.
  if (text.empty() || !((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::optional<KeywordTable> KeywordTable::Parse(std::string_view tsv, std::string* error) {
  KeywordTable table;
  // 1024 slots to start, a power of two, as the index masks in probing require; InsertText doubles
  // the array as entries grow.
  table.slots_.resize(1024);
  std::string problem;
  // Returning false from the callback stops at the first problem, which is then reported; the
  // checks run in order, so the id is recorded in textById_ before its text is inserted.
  const bool ok = ForEachTableLine(tsv, [&](int lineNumber, std::int32_t id, std::string_view text) {
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Ids must leave kEndHeaderBit clear so an end header's ArgId never equals another keyword's
    // id.
    if (id < 0 || id >= kEndHeaderBit) problem = where + "id out of range";
    else if (!IsKeywordText(text)) problem = where + "keyword text must be letters and digits";
    else if (!table.textById_.emplace(id, std::string(text)).second) problem = where + "id given twice";
    else if (!table.InsertText(text, id)) problem = where + "text given twice";
    return problem.empty();
  }, &problem);
  if (!ok) {
    if (error) *error = problem;
    return std::nullopt;
  }
  return table;
}

// `lowered` is already in lower case.
static bool MatchesLowered(std::string_view lowered, std::string_view text) {
  // Only text is lowered, because the stored side is lowered already.
  if (lowered.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lowered[i] != ToLowerAscii(text[i])) return false;
  }
  return true;
}

KeywordTable::Words KeywordTable::WordsOf(std::string_view text) {
  Words words;
  words.length = static_cast<std::uint32_t>(text.size());
  // Texts of 8 bytes or more keep their first and last eight bytes, which overlap below 16 bytes
  // (a 10-byte text shares bytes 2 to 7); shorter texts are packed low byte first, zero-padded,
  // and tail repeats head.
  if (text.size() >= 8) {
    std::memcpy(&words.head, text.data(), 8);
    std::memcpy(&words.tail, text.data() + text.size() - 8, 8);
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) {
      words.head |= std::uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    words.tail = words.head;
  }
  return words;
}

// Bit 5 of every byte is set before hashing, which folds ASCII letter case. Bytes that fold
// together without being the same letter only share a probe sequence, never a match.
std::uint32_t KeywordTable::FoldedHash(const Words& words) {
  constexpr std::uint64_t kFold = 0x2020202020202020ull;
  // tail is shifted by 3 so that equal head and tail, as in every text under 8 bytes, do not
  // cancel to zero; the product's high 32 bits are taken as the hash.
  const std::uint64_t mixed = ((words.head | kFold) ^ ((words.tail | kFold) >> 3) ^ words.length) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(mixed >> 32);
}

bool KeywordTable::InsertText(std::string_view text, std::int32_t id) {
  // textById_ already holds the new id, since Parse adds it first, so the array doubles once
  // entries pass a quarter of it: the 257th text in 1024 slots grows it to 2048. The low load
  // leaves empty slots, which end every probe loop.
  if (textById_.size() * 4 > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& moved : old) {
      if (moved.id == kUnknownKeyword) continue;
      // Rehashing uses the stored Words, so no text is re-read; the new mask keeps indices in
      // range.
      std::size_t i = FoldedHash(moved.words) & mask;
      while (slots_[i].id != kUnknownKeyword) i = (i + 1) & mask;
      slots_[i] = moved;
    }
  }
  const Words words = WordsOf(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = FoldedHash(words) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == kUnknownKeyword) {
      // An empty slot ends the probe: the text is new, and the slot records where its lowered copy
      // is about to be stored.
      slot = Slot{words, id, static_cast<std::uint32_t>(lowerTexts_.size())};
      lowerTexts_.push_back(ToLowerAscii(text));
      return true;
    }
    // Any slot on the probe path with the same text ignoring case is a duplicate, e.g. "Frame"
    // after "frame" is refused.
    if (MatchesLowered(lowerTexts_[slot.lowerIndex], text)) return false;
  }
}

std::string KeywordTable::Text(std::int32_t id) const {
  const auto found = textById_.find(id);
  // An id without a text answers "#" plus the decimal id, a form that IdOrUnknown reads back.
  return found != textById_.end() ? found->second : "#" + std::to_string(id);
}

std::optional<std::int32_t> KeywordTable::Id(std::string_view text) const {
  const std::int32_t id = IdOrUnknown(text);
  if (id == kUnknownKeyword) return std::nullopt;
  return id;
}

std::int32_t KeywordTable::IdOrUnknown(std::string_view text) const {
  if (text.empty()) return kUnknownKeyword;
  if (text[0] == '#') {
    std::int32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data() + 1, end, id);
    // The "#id" form must be digits filling the rest of the text and in 0 to kEndHeaderBit - 1, so
    // "#12x" and "#-1" answer unknown.
    return ec == std::errc() && ptr == end && id >= 0 && id < kEndHeaderBit ? id : kUnknownKeyword;
  }
  const Words words = WordsOf(text);
  // Up to 16 bytes, head and tail together cover every byte, so equal words prove an exact-case
  // match without reading the text.
  const bool wordsHoldAll = text.size() <= 16;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = FoldedHash(words) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == kUnknownKeyword) return kUnknownKeyword;
    // A different length can never match, so such slots are passed over without a text compare.
    if (slot.words.length != words.length) continue;
    const bool sameWords = slot.words.head == words.head && slot.words.tail == words.tail;
    // Otherwise the lowered text decides, which also matches other letter cases and longer texts;
    // the loop ends at the first empty slot.
    if ((sameWords && wordsHoldAll) || MatchesLowered(lowerTexts_[slot.lowerIndex], text)) return slot.id;
  }
}

}  // namespace tessary
