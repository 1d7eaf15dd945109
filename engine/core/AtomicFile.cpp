/*
 * Builds the new content in a temporary file in the target's own folder, then swaps it in by
 * rename, which works only within one file system. Text gathers in a buffer written out in chunks;
 * Commit flushes the rest, syncs and closes before renaming. The first failure stays in error,
 * which turns later writes into no-ops and makes Commit return false.
 */
#include "engine/core/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kTempMark = ".tmp-";

// The rename is only durable once the folder's entry is: flushed after it. Some file systems refuse
// to flush a folder (the browser's); the rename has happened all the same.
void FlushFolderOf(const std::string& file) {
  fs::path folder = fs::path(file).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

// temp is built from the member file, since the parameter has been moved from, so file must stay
// declared before temp.
AtomicFileWriter::AtomicFileWriter(std::string fileValue)
    : file(std::move(fileValue)), temp(file + std::string(kTempMark) + "XXXXXX") {
  fd = ::mkstemp(temp.data());
  created = fd >= 0;
  if (fd < 0) error = "cannot create a temporary file beside " + file + ": " + std::strerror(errno);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd >= 0) ::close(fd);
  // Decided by the flags, not by fd: Commit has already closed fd when its rename fails.
  if (created && !committed) {
    std::error_code ec;
    fs::remove(temp, ec);
  }
}

void AtomicFileWriter::Write(std::string_view text) {
  if (!Ok()) return;
  buffer.append(text);
  if (buffer.size() >= kChunkBytes) Flush();
}

void AtomicFileWriter::Flush() {
  for (size_t done = 0; Ok() && done < buffer.size();) {
    const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as a full disk; retrying it could loop
    // forever.
    if (n <= 0) error = "cannot write " + temp + ": " + std::strerror(n < 0 ? errno : ENOSPC);
    else done += static_cast<size_t>(n);
  }
  buffer.clear();
}

bool AtomicFileWriter::Commit() {
  if (Ok()) Flush();
  if (Ok() && ::fsync(fd) != 0) error = "cannot write " + temp + ": " + std::strerror(errno);
  if (fd >= 0) {
    // close can report a delayed write error; fd is reset either way so the destructor cannot
    // close it twice.
    if (::close(fd) != 0 && Ok()) error = "cannot write " + temp + ": " + std::strerror(errno);
    fd = -1;
  }
  if (!Ok()) return false;
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) {
    error = "cannot replace " + file + ": " + ec.message();
    return false;
  }
  committed = true;
  FlushFolderOf(file);
  return true;
}

bool WriteFileAtomic(const std::string& file, std::string_view bytes, std::string* error) {
  AtomicFileWriter writer(file);
  writer.Write(bytes);
  const bool ok = writer.Commit();
  if (!ok && error) *error = writer.Error();
  return ok;
}

size_t RemoveStaleTemporaries(const std::string& file) {
  const fs::path target(file);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // For "a/save.json" the prefix is "save.json.tmp-", 14 characters, so only names of 20 match.
  const std::string prefix = target.filename().string() + std::string(kTempMark);
  size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // mkstemp's six characters after the mark, nothing else.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    // Kept apart from ec, so that one failed removal does not end the scan.
    std::error_code removeError;
    if (it->is_regular_file(removeError) && fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace engine
