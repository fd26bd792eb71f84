#pragma once
// Starts event-command programs with QProcess (an argument vector, never a shell) and opens
// documents and folders with the desktop's program for them.

#include "support/process_launcher.h"

namespace tessary {

class QtProcessLauncher final : public ProcessLauncher {
 public:
  bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) override;
  bool OpenWithAssociatedProgram(const std::string& path) override;
};

}  // namespace tessary
