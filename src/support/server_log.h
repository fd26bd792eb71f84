#pragma once
// The server log: a text file of entries, each "---" and its text on a line of its own, the
// first one the date of the start. Every entry opens, appends to and closes the file, so the log
// is complete up to the last entry whatever happens to the server; a log that cannot be written
// loses its entries silently.

#include <string>
#include <string_view>

#include "support/clock.h"

namespace tessary {

class ServerLog {
 public:
  virtual ~ServerLog() = default;
  // An empty text writes the current local date and time; any other is written after "---".
  virtual void WriteLog(std::string_view text) = 0;
};

class FileServerLog final : public ServerLog {
 public:
  FileServerLog(std::string path, const Clock& clock) : path_(std::move(path)), clock_(clock) {}

  // Starts a new log: the old file goes, then the date line and the version line.
  void Begin(std::string_view versionText);
  void WriteLog(std::string_view text) override;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  const Clock& clock_;
};

// A moment as the C library's ctime writes it, for example "Fri Dec  4 19:32:30 2026\n".
std::string CTimeText(CTime time);

}  // namespace tessary
