/*
 * Wraps std::filesystem and, where unistd.h is available, POSIX calls into boolean helpers that do
 * not throw: every filesystem call here takes a std::error_code, and callers learn of failure from
 * the return value. Reading checks that the path is a regular file and checks its size before
 * opening it. Rewriting goes through a uniquely named temporary file: WriteAndSync fills and syncs
 * it, and ReplaceFileContents then renames it over the target. TESSARY_HAVE_POSIX picks the POSIX
 * branch at compile time, with stream-based or fixed fallbacks elsewhere.
 */
#include "support/files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#if __has_include(<unistd.h>)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#define TESSARY_HAVE_POSIX 1
#endif

#include "support/strings.h"

namespace fs = std::filesystem;

namespace tessary {

bool FileExists(const std::string& path) {
  std::error_code error;
  // An empty path answers false without a filesystem call, and the error_code overload turns any
  // failure into false instead of an exception.
  return !path.empty() && fs::is_regular_file(path, error);
}

bool DirExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool MakeDirPath(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // create_directories reports false when the folder already existed, so success is judged by
  // DirExists afterwards rather than by its result or error.
  fs::create_directories(path, error);
  return DirExists(path);
}

bool Remove(const std::string& path) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a folder is removed as a link, while a
  // real folder is refused before fs::remove could delete it if empty.
  if (fs::is_directory(fs::symlink_status(path, error))) return false;
  fs::remove(path, error);
  // Success means the path is gone, checked on the link itself, so a dangling link that survived
  // still counts as present.
  return !fs::exists(fs::symlink_status(path, error));
}

std::vector<std::string> FindFilesWithExtension(const std::string& folder, const std::string& extension) {
  std::vector<std::string> found;
  std::error_code error;
  // A listing error stops the loop quietly, so an unreadable folder yields an empty or partial
  // list.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string path = NormalizeSeparators(it->path().string());
    if (it->is_regular_file(error) && EqualsNoCase(GetSuffixOnly(path), extension)) found.push_back(path);
  }
  // directory_iterator gives no order, so sorting makes the result the same on every call.
  std::sort(found.begin(), found.end());
  return found;
}

bool ReadFileContents(const std::string& path, std::string& contents, std::uintmax_t maxBytes,
                      bool allowTruncate) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  const std::uintmax_t size = fs::file_size(path, error);
  // The size is checked before opening, so an oversized file fails without being read; with
  // allowTruncate the read is capped, e.g. a 100 KiB file with maxBytes 65536 yields its first
  // 65536 bytes.
  if (error || (size > maxBytes && !allowTruncate)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data(static_cast<std::size_t>(std::min(size, maxBytes)), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // The file may have shrunk since file_size, so the string is cut to the bytes actually read; a
  // short read sets only failbit, so only badbit counts as failure.
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return false;
  contents = std::move(data);
  return true;
}

static bool WriteAndSync(const std::string& path, const std::string& contents) {
#ifdef TESSARY_HAVE_POSIX
  // O_EXCL fails when the name already exists, so this never writes into a file another writer has
  // open; O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* data = contents.data();
  std::size_t left = contents.size();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    // A write interrupted by a signal is retried; a partial write advances data and loops for the
    // rest, and any other result of zero or less ends the loop as failure.
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) {
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  // fsync makes the bytes durable before the rename can expose them; close runs even after a
  // failure, so the descriptor is not leaked.
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
#else
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.flush();
  return static_cast<bool>(out);
#endif
}

bool ReplaceFileContents(const std::string& path, const std::string& contents) {
  // The process-wide counter gives concurrent saves of one path different temporaries, e.g.
  // "a.kvo.saving-0" then "a.kvo.saving-1".
  static std::atomic<unsigned> counter{0};
  const std::string temporary = path + ".saving-" + std::to_string(counter++);
  std::error_code error;
  // A leftover temporary of the same name is removed first, since O_EXCL would refuse it.
  fs::remove(temporary, error);
  if (!WriteAndSync(temporary, contents)) {
    fs::remove(temporary, error);
    return false;
  }
  // rename replaces path in one step; on failure the temporary is removed so nothing is left
  // beside path.
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

bool RaiseOpenFileLimit(std::size_t files) {
#ifdef TESSARY_HAVE_POSIX
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  const auto wanted = static_cast<rlim_t>(files);
  if (limit.rlim_cur >= wanted) return true;
  // Only the soft limit moves, capped at the hard limit: soft 256, hard 10240 and files 4096 sets
  // 4096, while hard 1024 sets 1024 and answers false.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
#else
  return files <= 512;
#endif
}

bool IsBinary(const std::string& bytes) {
  const std::size_t checked = std::min<std::size_t>(bytes.size(), 4096);
  // find scans the whole string, but only a NUL below index 4096 counts; npos is larger than any
  // index, so no NUL answers false.
  return bytes.find('\0') < checked;
}

bool SVNCheckURLCase(const std::string& path) {
  const std::string normal = NormalizePath(path);
  if (!IsAbsolutePath(normal)) return false;
  const std::vector<std::string> parts = Split(normal, '/');
  // A leading "/" leaves the first element empty and starts the walk at the root; otherwise that
  // element plus "/" is the root folder.
  fs::path folder = parts.empty() || parts[0].empty() ? fs::path("/") : fs::path(parts[0] + "/");
  std::error_code error;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    bool found = false;
    // Each folder is listed and names are compared byte for byte, so a filesystem that would
    // accept "Foo" for "foo" still answers false; a listing error leaves found false.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->path().filename().string() == parts[i]) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    folder /= parts[i];
  }
  return true;
}

}  // namespace tessary
