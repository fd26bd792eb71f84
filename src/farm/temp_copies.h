#pragma once
// Temporary copies of modified pools, so that a crash loses at most three minutes of work. They
// live in the folder "DurezaVuvodo" of a per-user temporary folder, as files "KVO….tmp", each
// the line "TEMPPOOL", the pool's path or "NOTSAVED", then the pool.
//
// The folder is private to the user: it and the per-user folder above it are made with mode
// 0700, and a folder that is not a plain folder owned by the user (a link, a file, another
// user's folder) is never used: no copies are made or restored then, and the reason is answered.
// A folder of the user's own with wider permissions is narrowed to 0700 before use. Only regular
// files owned by the user count as copies.

#include <set>
#include <string>
#include <vector>

#include "farm/pool_documents.h"
#include "support/prompts.h"

namespace tessary {

class TempCopies {
 public:
  // The copies live in `userTempFolder`/DurezaVuvodo.
  explicit TempCopies(std::string userTempFolder);

  // The per-user temporary folder: "tessary-" and the user's id in the system's temporary folder
  // (TMPDIR or /tmp); the current folder when the system names none.
  static std::string DefaultUserTempFolder();

  const std::string& Folder() const { return folder_; }

  // Makes the folders when they are missing and checks that they are private to the user. False,
  // with the reason in `problem`, when they cannot be used.
  bool PrepareFolder(std::string* problem = nullptr) const;
  // The copies in the folder, sorted by name.
  std::vector<std::string> Copies() const;

  // The three-minute copy: each modified pool is written to a new copy, then every older copy is
  // removed. When a copy cannot be written the older copies stay, so nothing is lost. Answers
  // whether every modified pool was copied.
  bool Update(const PoolDocuments& pools) const;
  // Removes every copy. Only once the pools have closed: a close that was cancelled keeps them.
  void RemoveCopies() const;

  // At start-up, when there are copies: asks message 247 whether to restore them; when the answer
  // is yes each copy is opened as a pool (modified, under its pool's path or untitled). A copy
  // that cannot be restored is not deleted: it is renamed beside the others to "….rpl", which no
  // later clean-up touches and which opens as a pool, and message 7140 tells where it is. Then
  // fresh copies of the restored pools replace the old ones, and the old ones go whatever the
  // answer was. Answers the pools restored.
  std::vector<CPoolDoc*> Restore(PoolDocuments& pools, Prompts& prompts) const;

  // One copy of `pool`, in a new file of the folder; its path, or empty when it cannot be made.
  std::string WriteCopy(const CPoolDoc& pool) const;

 private:
  bool Update(const PoolDocuments& pools, const std::set<std::string>& spared) const;
  // Creates a new, empty file with a unique "KVO….tmp" name; its path, or empty.
  std::string NewCopyName() const;
  // Renames an unrestorable copy to a name the clean-up leaves alone; the new path, or empty.
  std::string KeepAside(const std::string& copy) const;

  std::string userFolder_;
  std::string folder_;
};

}  // namespace tessary
