/*
 * Appends entries to the server log file, each on its own line, and formats moments as ctime
 * writes them.
 */
#include "support/server_log.h"

#include <ctime>
#include <fstream>

#include "support/files.h"
#include "support/time_text.h"

namespace tessary {

std::string CTimeText(CTime time) { return FormatLocalTime(time, "%a %b %e %H:%M:%S %Y") + "\n"; }

void FileServerLog::Begin(std::string_view versionText) {
  // The old file is removed so Begin starts fresh; the empty text writes the date line.
  Remove(path_);
  WriteLog({});
  WriteLog(versionText);
}

void FileServerLog::WriteLog(std::string_view text) {
  std::string entry = text.empty() ? CTimeText(clock_.Now()) : "---" + std::string(text);
  // CTimeText already ends with a newline, so the date line gets no second one.
  if (entry.find('\n') == std::string::npos) entry += '\n';
  std::ofstream out(path_, std::ios::app);
  out << entry;
}

}  // namespace tessary
