#pragma once
// The open pools of the server, in the order they were opened: they are the pool directory of the
// slave list (auto join, forgetting deleted slaves), the source of the temporary copies, and they
// close together when the server stops.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "farm/pool_doc.h"
#include "net/slave_list.h"

namespace tessary {

class TempCopies;

class PoolDocuments final : public PoolDirectory {
 public:
  explicit PoolDocuments(PoolContext& context) : context_(context) {}
  // Closes every pool still open.
  ~PoolDocuments() override;
  PoolDocuments(const PoolDocuments&) = delete;
  PoolDocuments& operator=(const PoolDocuments&) = delete;

  PoolContext& Context() const { return context_; }
  const std::vector<std::unique_ptr<CPoolDoc>>& Pools() const { return pools_; }

  // "New": an empty untitled pool.
  CPoolDoc& New();
  // "Open": the pool of a file, or none (a broken file is reported, see OpenPool).
  CPoolDoc* Open(const std::string& path);
  // Takes a pool made elsewhere (a restored copy).
  CPoolDoc& Adopt(std::unique_ptr<CPoolDoc> pool);
  // Closes the pool (its slaves leave, its jobs go) and forgets it.
  void Close(CPoolDoc& pool);

  // Closing the server: `mayClose` is asked about every pool first (it asks whether to save a
  // modified one, saves it, and answers false when the person cancels). Only when every pool may
  // close are they all closed, and only then are the temporary copies removed. False when one
  // was cancelled: every pool stays open and every copy stays, so the copies go on.
  bool CloseAll(const std::function<bool(CPoolDoc&)>& mayClose, TempCopies* copies);

  // --- The pool directory of the slave list ----------------------------------------------------
  std::vector<SlavePool*> OpenPools() const override;
  void ForgetSlave(const SlaveRecord& slave) override;

 private:
  PoolContext& context_;
  std::vector<std::unique_ptr<CPoolDoc>> pools_;
};

}  // namespace tessary
