/*
 * Sorts a file into no program, program or slave program by reading it in pieces of 1 MiB. The
 * first piece must begin with one of a fixed set of executable header patterns; every piece is
 * then searched for the marker without regard to letter case, returning at the first hit, and the
 * last bytes of each piece are carried to the front of the buffer for the next read.
 */
#include "net/slave_program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/files.h"

namespace tessary {

namespace {

constexpr std::string_view kMarker = "DONT LOCALIZE";

bool IsExecutableHeader(std::string_view head) {
  static constexpr std::array<std::string_view, 7> kMagics = {
      std::string_view("\x7f" "ELF", 4),   std::string_view("MZ", 2),
      std::string_view("\xfe\xed\xfa\xce", 4), std::string_view("\xfe\xed\xfa\xcf", 4),
      std::string_view("\xce\xfa\xed\xfe", 4), std::string_view("\xcf\xfa\xed\xfe", 4),
      std::string_view("\xca\xfe\xba\xbe", 4)};
  return std::ranges::any_of(kMagics, [head](std::string_view magic) { return head.starts_with(magic); });
}

// Only the file's byte is upper-cased, so the marker itself must be written in upper case.
bool SameLetter(char a, char marker) { return std::toupper(static_cast<unsigned char>(a)) == marker; }

}  // namespace

SlaveProgramKind ClassifySlaveProgram(const std::string& path) {
  if (!FileExists(path)) return SlaveProgramKind::NotAProgram;
  std::ifstream file(path, std::ios::binary);
  if (!file) return SlaveProgramKind::NotAProgram;

  // Pieces that overlap by the marker's length less one, so a marker across two pieces is found.
  constexpr std::size_t kPiece = 1 << 20;
  // The 13 marker characters give an overlap of 12 bytes.
  const std::size_t overlap = kMarker.size() - 1;
  std::vector<char> buffer(kPiece + overlap);
  std::size_t kept = 0;
  bool first = true;
  while (file) {
    file.read(buffer.data() + kept, static_cast<std::streamsize>(kPiece));
    const std::size_t filled = kept + static_cast<std::size_t>(file.gcount());
    const std::string_view bytes(buffer.data(), filled);
    if (first) {
      if (!IsExecutableHeader(bytes)) return SlaveProgramKind::NotAProgram;
      first = false;
    }
    if (std::search(bytes.begin(), bytes.end(), kMarker.begin(), kMarker.end(), SameLetter) != bytes.end())
      return SlaveProgramKind::SlaveProgram;
    // A short last piece keeps only what it had.
    kept = std::min(overlap, filled);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(filled - kept), buffer.begin() + static_cast<std::ptrdiff_t>(filled),
              buffer.begin());
  }
  // first is still true only if the loop never ran.
  return first ? SlaveProgramKind::NotAProgram : SlaveProgramKind::Program;
}

}  // namespace tessary
