#pragma once
// The pool file (.rpl) and the temporary copy of a pool, as token streams.
//
// <Pool>
// FileVersion=16
// AutoJoin=0
// SlavePathPC=...            only the overrides that are on, their paths as typed
// <Job>                      one block a job: its definition, its render and output settings,
//   ...                      its pending and in-progress frames (one list), its completed
// </Job>                     frames with their sort order, then its error and ban records
// </Pool>
//
// Paths of the pool's own files (project, choreography file, output names) are written relative
// to the stream's base path and read back absolute against it. A frame's slave is written by name.
//
// Reading never trusts the file: a job whose block is broken is dropped and reading goes on with
// the next one; a file that is not a pool or ends before the pool does fails whole. Unknown
// labels and blocks are passed over, a block that loses its end header is closed at the next
// header or end header that cannot belong inside it, and nothing is read recursively, so
// deep nesting, huge lines and absurd numbers cost time and memory in proportion to the file only.

#include <memory>
#include <string>
#include <string_view>

#include "farm/pool_doc.h"
#include "support/kivo_stream.h"

namespace tessary {

// The pool file's text, version 16.0, with paths relative to the file `basePath` (none: as they
// are).
std::string PoolText(const CPoolDoc& pool, std::string_view basePath);
// A temporary copy: "TEMPPOOL", then the pool's path or "NOTSAVED", each on a line, then the pool.
std::string PoolCopyText(const CPoolDoc& pool, std::string_view basePath);

// Reads a pool from `in`'s position into `pool`, a pool just made: its auto join and overrides
// are taken from the file alone, its jobs appended. False when the first header is not the
// pool's or the data ends before the pool's end header.
bool ReadPool(KivoStream& in, CPoolDoc& pool);

enum class PoolFileError { None, Unreadable, Invalid };

struct PoolFileRead {
  std::unique_ptr<CPoolDoc> pool;  // none on failure
  PoolFileError error = PoolFileError::None;
  bool temporaryCopy = false;
};

// Reads a pool file or a temporary copy. A pool file opens under its own path, not modified. A
// copy opens under the path it names, or untitled when it names none, and modified, so that it
// must be saved again; its paths are read against that path, or against the copy's own.
PoolFileRead ReadPoolFile(PoolContext& context, const std::string& path);

// Opening a pool the way the "Open" command does: a file that is no pool or a broken one is
// reported with message 143 ("Invalid Pool file [%1]."); a file that cannot be read fails
// without a message. None on failure.
std::unique_ptr<CPoolDoc> OpenPool(PoolContext& context, const std::string& path);

}  // namespace tessary
