#pragma once
// The line format of the text tables under res/: "id<TAB>text", one entry a line, "#" at the
// start of a comment line, empty lines ignored; "\n", "\t" and "\\" inside a text stand for a line
// break, a tab and a backslash.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessary {

// Calls `entry` for each entry with the text unescaped; stops at the first entry it refuses
// (returns false). Answers false, with `error` set, for a malformed line or a refused entry.
bool ForEachTableLine(std::string_view tsv,
                      const std::function<bool(int lineNumber, std::int32_t id, std::string_view text)>& entry,
                      std::string* error);

}  // namespace tessary
