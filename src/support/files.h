#pragma once
// File helpers. Only regular files are ever read, so a FIFO or a device named as a pool, project
// or preset never blocks the server. Files the server rewrites are replaced atomically.

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

// True for an existing regular file.
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool MakeDirPath(const std::string& path);
// Removes a file (not a folder); true when it is gone afterwards.
bool Remove(const std::string& path);
// The regular files of `folder` whose suffix is `extension` (no dot, any letter case), sorted by
// name.
std::vector<std::string> FindFilesWithExtension(const std::string& folder, const std::string& extension);

// Reads a regular file whole. A file larger than `maxBytes` fails, unless `allowTruncate` is set,
// in which case its first `maxBytes` bytes are read.
bool ReadFileContents(const std::string& path, std::string& contents, std::uintmax_t maxBytes,
                      bool allowTruncate = false);
// Writes `contents` to a new file beside `path`, flushes it to the disk and renames it over
// `path`: readers see the old file or the new one, never a part. On failure `path` is untouched.
bool ReplaceFileContents(const std::string& path, const std::string& contents);

// Lets the process hold at least `files` open files (sockets count), up to the system's hard
// limit; true when it may.
bool RaiseOpenFileLimit(std::size_t files);

// True when the first 4 KiB of `bytes` hold a NUL byte.
bool IsBinary(const std::string& bytes);
// True when every element of the absolute `path` exists with exactly its letter case.
bool SVNCheckURLCase(const std::string& path);

}  // namespace tessary
