#pragma once
// Stand-ins the window tests share: a log that keeps nothing and a launcher that only notes what
// it was asked to open.

#include <string>
#include <string_view>
#include <vector>

#include "support/process_launcher.h"
#include "support/server_log.h"

namespace tessary::test {

class NoLog final : public ServerLog {
 public:
  void WriteLog(std::string_view) override {}
};

class RecordingLauncher final : public ProcessLauncher {
 public:
  bool StartDetached(const std::string&, const std::vector<std::string>&) override { return false; }
  bool OpenWithAssociatedProgram(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace tessary::test
