#pragma once
// Starting other programs. A program is always started directly with an argument vector, never
// through a shell, so no value inside an argument can become another command.

#include <string>
#include <vector>

namespace tessary {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts `program` detached with `arguments`; false when it could not be started.
  virtual bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Opens a document or a folder with the program the desktop associates with it.
  virtual bool OpenWithAssociatedProgram(const std::string& path) = 0;
};

}  // namespace tessary
