#pragma once
// Helpers shared by the job-definition tests: fixture paths, a scratch folder and a Prompts that
// records what it was asked.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/prompts.h"
#include "support/strings.h"

namespace tessary::testing {

// The absolute path of a fixture under tests/jobdef/data.
inline std::string Fixture(const std::string& relative) {
  return GetUNCFileName(std::string(TESSARY_TEST_DATA) + "/" + relative);
}

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() / ("tessary-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path() const { return path_.string(); }
  std::string Path(const std::string& relative) const { return (path_ / relative).string(); }
  std::string Write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

class RecordingPrompts : public UnattendedPrompts {
 public:
  std::vector<std::string> messages;
  std::vector<int> kinds;
  int answer = kAnswerYes;

  int MessageRequest(std::string_view text, int kind, int) override {
    messages.emplace_back(text);
    kinds.push_back(kind);
    return answer;
  }
};

}  // namespace tessary::testing
