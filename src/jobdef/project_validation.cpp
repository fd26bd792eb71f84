/*
 * Checks that the files a project refers to exist, reading each file's tokens and descending into
 * referenced choreography, model and object files. Validate resets the lists and depth, reads the
 * project file and calls ValidateFile. ValidateFile records each missing file together with the
 * file that refers to it, and adds each file it enters to visitedFiles and to a lower-cased set
 * that keeps repeats from being entered again. Some labels are only checked for presence. The
 * three reference labels are also opened and validated, in a mode that decides which end block
 * stops the nested file.
 */
#include "jobdef/project_validation.h"

#include <algorithm>

#include "jobdef/scan_keywords.h"
#include "support/files.h"
#include "support/strings.h"

namespace tessary {

namespace {

bool IsCheckedFileLabel(std::int32_t id) {
  return std::find(scan_label::kCheckedFiles.begin(), scan_label::kCheckedFiles.end(), id) !=
         scan_label::kCheckedFiles.end();
}

bool IsFileObjectBlock(std::int32_t id) {
  return id == scan_block::kFileObject63 || id == scan_block::kFileObject64;
}

// Present means there with exactly this letter case, as on the machines that render it.
bool IsPresent(const std::string& path) { return SVNCheckURLCase(path) && FileExists(path); }

}  // namespace

bool ProjectValidator::Validate(const std::string& projectPath) {
  missingFiles.clear();
  visitedFiles.clear();
  visitedLower_.clear();
  depth_ = 0;
  const std::string path = GetUNCFileName(projectPath);
  std::string contents;
  if (!ReadFileContents(path, contents, kMaxFileBytes)) {
    // An unreadable project file is listed with an empty referring file.
    AddMissing(std::string(), path);
    return false;
  }
  KivoStream stream(std::move(contents));
  stream.SetBasePath(path);
  return ValidateFile(stream, path, Mode::Plain);
}

bool ProjectValidator::WasVisited(const std::string& path) const {
  // Case is ignored for ASCII letters: "Scene.cho" and "scene.cho" count as one file.
  return visitedLower_.count(ToLowerAscii(path)) != 0;
}

void ProjectValidator::AddMissing(const std::string& usingFile, const std::string& missing) {
  missingFiles.push_back({usingFile, missing});
}

bool ProjectValidator::ValidateFile(KivoStream& in, const std::string& path, Mode mode) {
  // Counts nested files; the loop only breaks, so the decrement at the end always runs.
  ++depth_;
  visitedFiles.push_back(path);
  visitedLower_.insert(ToLowerAscii(path));
  if (onFile) onFile(path);
  bool result = true;

  for (Token token; in.ReadToken(token);) {
    // The first file name or name label in the block names the file, and the rest of the block is
    // skipped.
    if (token.type == TokenType::Header && IsFileObjectBlock(token.id)) {
      // An object with a file of its own names it by the first file name or name in its block.
      std::string file;
      bool found = false;
      for (Token inner; in.ReadToken(inner);) {
        if (inner.type == TokenType::Label &&
            (inner.id == scan_label::kFilename || inner.id == scan_label::kName)) {
          found = in.ReadPath(file);
          in.SkipHeader(token);
          break;
        }
        if (inner.type == TokenType::EndHeader && IsFileObjectBlock(inner.id)) break;
      }
      // A block naming no file fails the validation but is not added to the list.
      if (!found) {
        result = false;
      } else if (!FileExists(file)) {
        AddMissing(path, file);
        result = false;
      }
      continue;
    }
    if (token.type == TokenType::EndHeader) {
      if (mode == Mode::ObjectFile && token.id == scan_block::kObjects) break;
      if (mode == Mode::ChoreographyFile && token.id == scan_block::kChorBlock15) break;
      continue;
    }
    if (token.type != TokenType::Label) continue;

    const bool checkedOnly = IsCheckedFileLabel(token.id);
    const bool validated = token.id == scan_label::kChoreographyFile || token.id == scan_label::kModelFile ||
                           token.id == scan_label::kObjectFile;
    if (!checkedOnly && !validated) continue;
    std::string file;
    // An empty value names no file.
    if (!in.ReadPath(file) || file.empty()) continue;
    if (checkedOnly) {
      if (!IsPresent(file)) {
        AddMissing(path, file);
        result = false;
      }
      continue;
    }
    // A file entered before is neither reported nor read again.
    if (WasVisited(file)) continue;
    std::string contents;
    if (!IsPresent(file) || !ReadFileContents(file, contents, kMaxFileBytes)) {
      AddMissing(path, file);
      result = false;
      continue;
    }
    // Past the depth limit the file is known to exist but is not looked into, and this is not a
    // failure.
    if (depth_ >= kMaxFileDepth) continue;
    KivoStream referenced(std::move(contents));
    referenced.SetBasePath(file);
    const Mode nested = token.id == scan_label::kChoreographyFile ? Mode::ChoreographyFile
                        : token.id == scan_label::kObjectFile     ? Mode::ObjectFile
                                                                  : Mode::Plain;
    if (!ValidateFile(referenced, file, nested)) result = false;
    // Tells the callback that validation is back in the referring file.
    if (onFile) onFile(path);
  }
  --depth_;
  return result;
}

}  // namespace tessary
