/*
 * Builds typed reads and writes on top of the two virtual text accessors, Read and Write, and
 * gives MemoryRegistry a map to serve them from. Numbers are parsed strictly, and a missing or
 * malformed text gives the caller's fallback.
 */
#include "support/registry.h"

#include <charconv>
#include <cmath>

#include "support/strings.h"

namespace tessary {

std::string Registry::GetRegistryString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
  std::optional<std::string> value = Read(section, key);
  // A stored empty text counts as present and is returned instead of the fallback.
  return value ? std::move(*value) : std::string(fallback);
}

std::optional<long long> Registry::ReadInteger(std::string_view section, std::string_view key) const {
  const std::optional<std::string> value = Read(section, key);
  if (!value) return std::nullopt;
  // from_chars accepts no surrounding blanks and no '+', so trailing spaces and tabs, leading
  // spaces and one '+' are removed first: " +42 " reads as 42.
  const std::string text = TrimRight(*value);
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long parsed = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // The whole text must be used, so "12abc" gives nothing; a value too big for long long fails
  // through ec.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return parsed;
}

double Registry::GetRegistryValue(std::string_view section, std::string_view key, double fallback) const {
  const std::optional<std::string> value = Read(section, key);
  if (!value) return fallback;
  const std::string text = TrimRight(*value);
  double parsed = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // No leading spaces or '+' are skipped here, so such texts give the fallback; "inf" and "nan"
  // parse but are refused by isfinite.
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(parsed) ? parsed : fallback;
}

void Registry::SetRegistryValue(std::string_view section, std::string_view key, double value) {
  char text[32];
  // A non-finite value is written as 0; to_chars writes the shortest text that reads back to the
  // same double, and on failure an empty text is written.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, std::isfinite(value) ? value : 0.0);
  Write(section, key, std::string_view(text, ec == std::errc() ? end - text : 0));
}

static std::string MemoryKey(std::string_view section, std::string_view key) {
  // Lower-casing both names makes "Options"/"Width" and "options"/"width" the same map entry.
  return ToLowerAscii(section) + '\n' + ToLowerAscii(key);
}

std::optional<std::string> MemoryRegistry::Read(std::string_view section, std::string_view key) const {
  const auto found = values_.find(MemoryKey(section, key));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void MemoryRegistry::Write(std::string_view section, std::string_view key, std::string_view value) {
  values_[MemoryKey(section, key)] = std::string(value);
}

}  // namespace tessary
