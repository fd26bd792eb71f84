#include "farm/temp_copies.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#if __has_include(<unistd.h>)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define TESSARY_POSIX_FILES 1
#endif

#include "farm/pool_file.h"
#include "support/files.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace fs = std::filesystem;

namespace tessary {

namespace {

constexpr const char* kFolderName = "DurezaVuvodo";
constexpr const char* kCopyPrefix = "KVO";
constexpr const char* kCopySuffix = "tmp";
constexpr int kCannotRestoreMessage = 7140;
constexpr int kFolderNotPrivateMessage = 7141;

std::string UserId() {
#ifdef TESSARY_POSIX_FILES
  return std::to_string(::geteuid());
#else
  const char* user = std::getenv("USERNAME");
  return user != nullptr ? user : "user";
#endif
}

// Makes `path` when it is missing; true when it is then a folder of this user's alone.
bool EnsurePrivateFolder(const std::string& path) {
  std::error_code error;
  if (fs::create_directory(path, error))
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
#ifdef TESSARY_POSIX_FILES
  struct stat status {};
  // Not followed: a link in a shared temporary folder may lead anywhere.
  if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return false;
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // Ours, but open to others: narrowed before use. Files others left in it are never taken.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    if (::lstat(path.c_str(), &status) != 0 || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) return false;
  }
  return true;
#else
  return DirExists(path);
#endif
}

// A regular file of this user's (a copy we may read or remove).
bool IsOwnFile(const std::string& path) {
#ifdef TESSARY_POSIX_FILES
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
#else
  return FileExists(path);
#endif
}

// Creates `path` as a new empty file; false when it exists or cannot be made.
bool CreateNewFile(const std::string& path) {
#ifdef TESSARY_POSIX_FILES
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
#else
  std::FILE* file = std::fopen(path.c_str(), "wx");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
#endif
}

}  // namespace

TempCopies::TempCopies(std::string userTempFolder)
    : userFolder_(NormalizeSeparators(userTempFolder)), folder_(userFolder_ + "/" + kFolderName) {}

std::string TempCopies::DefaultUserTempFolder() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error || base.empty()) base = fs::current_path(error);
  return NormalizeSeparators((base / ("tessary-" + UserId())).string());
}

bool TempCopies::PrepareFolder(std::string* problem) const {
  for (const std::string& folder : {userFolder_, folder_}) {
    if (!EnsurePrivateFolder(folder)) {
      if (problem != nullptr) *problem = Strings().Format(kFolderNotPrivateMessage, folder);
      return false;
    }
  }
  return true;
}

std::vector<std::string> TempCopies::Copies() const {
  std::vector<std::string> copies;
  if (!PrepareFolder()) return copies;
  for (std::string& path : FindFilesWithExtension(folder_, kCopySuffix)) {
    if (IsOwnFile(path)) copies.push_back(std::move(path));
  }
  return copies;
}

std::string TempCopies::NewCopyName() const {
  // Numbered like the system's temporary names, from the clock on, four hex digits at most.
  static unsigned next = static_cast<unsigned>(std::time(nullptr));
  for (unsigned tries = 0; tries < 0x10000; ++tries) {
    const unsigned number = next++ & 0xFFFF;
    if (number == 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%s%X.%s", kCopyPrefix, number, kCopySuffix);
    const std::string path = folder_ + "/" + name;
    if (CreateNewFile(path)) return path;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return {};  // not a name clash: the folder fails
  }
  return {};
}

std::string TempCopies::WriteCopy(const CPoolDoc& pool) const {
  if (!PrepareFolder()) return {};
  const std::string path = NewCopyName();
  if (path.empty()) return {};
  // Relative paths are taken against the pool's own file when it has one, as it is read back.
  if (!ReplaceFileContents(path, PoolCopyText(pool, pool.PathName().empty() ? path : pool.PathName()))) {
    Remove(path);
    return {};
  }
  return path;
}

bool TempCopies::Update(const PoolDocuments& pools) const { return Update(pools, {}); }

bool TempCopies::Update(const PoolDocuments& pools, const std::set<std::string>& spared) const {
  if (!PrepareFolder()) return false;
  const std::vector<std::string> older = Copies();
  bool copied = true;
  for (const auto& pool : pools.Pools()) {
    if (pool->IsModified() && WriteCopy(*pool).empty()) copied = false;
  }
  if (!copied) return false;
  for (const std::string& path : older) {
    if (spared.count(path) == 0) Remove(path);
  }
  return true;
}

void TempCopies::RemoveCopies() const {
  for (const std::string& path : Copies()) Remove(path);
}

std::string TempCopies::KeepAside(const std::string& copy) const {
  const std::string stem = GetWithoutSuffix(copy);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string kept = stem + (attempt == 0 ? std::string() : "-" + std::to_string(attempt)) + ".rpl";
    std::error_code error;
    if (fs::exists(fs::symlink_status(kept, error))) continue;
    fs::rename(copy, kept, error);
    return error ? std::string() : kept;
  }
  return {};
}

std::vector<CPoolDoc*> TempCopies::Restore(PoolDocuments& pools, Prompts& prompts) const {
  std::vector<CPoolDoc*> restored;
  const std::vector<std::string> copies = Copies();
  if (copies.empty()) return restored;
  const bool restore = prompts.MessageRequest(Strings().Get(247), kRequestYesNo, kAnswerYes) != kAnswerNo;
  std::set<std::string> spared;
  if (restore) {
    for (const std::string& copy : copies) {
      PoolFileRead read = ReadPoolFile(pools.Context(), copy);
      if (read.pool != nullptr && read.temporaryCopy) {
        restored.push_back(&pools.Adopt(std::move(read.pool)));
        continue;
      }
      const std::string kept = KeepAside(copy);
      if (kept.empty()) spared.insert(copy);
      prompts.MessageRequest(Strings().Format(kCannotRestoreMessage, copy, kept.empty() ? copy : kept),
                             kRequestOk | kRequestErrorIcon, kAnswerYes);
    }
  }
  // Fresh copies of the restored pools first, so that a crash right now still loses nothing.
  Update(pools, spared);
  return restored;
}

}  // namespace tessary
