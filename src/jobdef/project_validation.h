#pragma once
// Checking that every file a project refers to exists, before a job is made of it. Referenced
// choreography, model and object files are checked in turn, each file once per validation.

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/kivo_stream.h"

namespace tessary {

struct MissingFile {
  std::string usingFile;  // the file that refers to the missing one
  std::string missingFile;
  bool operator==(const MissingFile&) const = default;
};

class ProjectValidator {
 public:
  // Files nested deeper than this inside one another are not validated further.
  static constexpr int kMaxFileDepth = 64;
  static constexpr std::uintmax_t kMaxFileBytes = 256ull << 20;

  // How a file is being validated: the end of the objects block ends an object file, the end of
  // block 15 a choreography file.
  enum class Mode { Plain, ChoreographyFile, ObjectFile };

  // Told the file being validated each time that changes (into a referenced file and back).
  std::function<void(const std::string& path)> onFile;

  std::vector<MissingFile> missingFiles;
  std::vector<std::string> visitedFiles;

  // Empties both lists and validates the project file: true when nothing is missing. A project
  // file that cannot be read is itself listed as missing.
  bool Validate(const std::string& projectPath);
  // Validates one open file: true when nothing is missing below it.
  bool ValidateFile(KivoStream& stream, const std::string& path, Mode mode);

 private:
  bool WasVisited(const std::string& path) const;
  void AddMissing(const std::string& usingFile, const std::string& missing);

  std::unordered_set<std::string> visitedLower_;
  int depth_ = 0;
};

}  // namespace tessary
