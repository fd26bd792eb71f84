/*
 * Holds the server's open pools in opening order; Close removes a pool from the list before
 * closing it, and CloseAll asks about every pool before closing any.
 */
#include "farm/pool_documents.h"

#include <algorithm>

#include "farm/pool_file.h"
#include "farm/temp_copies.h"

namespace tessary {

// Close erases the front entry each time, so this loop ends once the list is empty.
PoolDocuments::~PoolDocuments() {
  while (!pools_.empty()) Close(*pools_.front());
}

CPoolDoc& PoolDocuments::New() { return Adopt(CPoolDoc::New(context_)); }

CPoolDoc* PoolDocuments::Open(const std::string& path) {
  std::unique_ptr<CPoolDoc> pool = OpenPool(context_, path);
  return pool != nullptr ? &Adopt(std::move(pool)) : nullptr;
}

CPoolDoc& PoolDocuments::Adopt(std::unique_ptr<CPoolDoc> pool) {
  pools_.push_back(std::move(pool));
  return *pools_.back();
}

void PoolDocuments::Close(CPoolDoc& pool) {
  const auto found = std::find_if(pools_.begin(), pools_.end(),
                                  [&](const std::unique_ptr<CPoolDoc>& open) { return open.get() == &pool; });
  // A pool not in the list, such as one already closed, is left alone.
  if (found == pools_.end()) return;
  // Out of the directory first, so that no slave sent out of it auto-joins it again.
  std::unique_ptr<CPoolDoc> closing = std::move(*found);
  pools_.erase(found);
  closing->Close();
}

bool PoolDocuments::CloseAll(const std::function<bool(CPoolDoc&)>& mayClose, TempCopies* copies) {
  for (const auto& pool : pools_) {
    // An empty mayClose lets every pool close without asking.
    if (mayClose && !mayClose(*pool)) return false;
  }
  while (!pools_.empty()) Close(*pools_.front());
  if (copies != nullptr) copies->RemoveCopies();
  return true;
}

std::vector<SlavePool*> PoolDocuments::OpenPools() const {
  std::vector<SlavePool*> pools;
  pools.reserve(pools_.size());
  // Raw pointers, valid only until their pool is closed.
  for (const auto& pool : pools_) pools.push_back(pool.get());
  return pools;
}

void PoolDocuments::ForgetSlave(const SlaveRecord& slave) {
  for (const auto& pool : pools_) pool->ForgetSlave(slave);
}

}  // namespace tessary
