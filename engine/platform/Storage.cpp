/*
 * Storage on disk in three parts: an advisory folder lock, a size-limited file reader, and a
 * key-value store kept as one JSON object. The store reads its file through the limited reader
 * once, when constructed; getters and setters then work on the copy in memory, and Save replaces
 * the file from that copy. Problems with files are told through a lock state, an error string, or
 * a log line and a false result.
 */
#include "engine/platform/Storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/JsonNesting.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

FolderLock::FolderLock(const std::string& folder, const std::string& lockFileName)
    : lockFile((fs::path(folder) / lockFileName).string()) {
  // Never through a link (it could create or lock a file anywhere), never blocking on a pipe.
  fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    state = State::Refused;
    reason = "cannot open " + lockFile + ": " + std::strerror(errno);
    return;
  }
  // Checked on the open descriptor rather than by path, so the file examined is the very one that
  // gets locked below.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    state = State::Refused;
    reason = lockFile + " is not a regular file";
    ::close(fd);
    fd = -1;
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    state = State::Held;
    return;
  }
  // Kept at once, since building the reason and closing the descriptor may overwrite errno.
  const int lockError = errno;
  state = lockError == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
  if (state == State::Unavailable) reason = "cannot lock " + lockFile + ": " + std::strerror(lockError);
  ::close(fd);
  // Only a Held lock keeps a descriptor; -1 tells the destructor there is nothing to close.
  fd = -1;
}

FolderLock::~FolderLock() {
  // Closing the descriptor releases the lock; the file stays, so a waiting process finds the same one.
  if (fd >= 0) ::close(fd);
}

std::optional<std::string> ReadWholeFile(const std::string& file, size_t maxBytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = file + ": " + why;
    return std::nullopt;
  };
  // Non-blocking, because opening a pipe that has no writer would otherwise hang here before the
  // file type can be checked.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  // Closes the descriptor on every way out below, the early failures included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
  // Folders, devices (/dev/zero never ends) and pipes have no length to size a buffer by.
  if (!S_ISREG(info.st_mode)) return fail(S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
  const auto length = static_cast<uint64_t>(info.st_size);
  // Compared before the buffer is allocated, so an oversized file costs no memory. With a limit of
  // 1048576, a file of exactly that length is read and one of 1048577 is refused.
  if (length > maxBytes)
    return fail("is " + std::to_string(length) + " bytes; at most " + std::to_string(maxBytes) + " are read");
  std::string text(static_cast<size_t>(length), '\0');
  size_t done = 0;
  // One read may deliver less than asked: for 100 bytes it may give 60, and the next pass asks for
  // the other 40 at offset 60. A call interrupted by a signal is simply repeated.
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;  // shrank while being read: what is there is the file
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  // Grown while being read: the length it was opened with is the one that counts.
  return text;
}

struct Preferences::Values {
  nlohmann::json json = nlohmann::json::object();
};

// The empty store is made before any early return, so the other methods can use it however loading
// ends. A missing file is not logged.
Preferences::Preferences(std::string persistentDataPath)
    : folder(std::move(persistentDataPath)), values(std::make_unique<Values>()) {
  std::error_code ec;
  if (folder.empty() || !fs::exists(FilePath(), ec)) return;
  std::string why;
  const auto text = ReadWholeFile(FilePath(), kMaxFileBytes, &why);
  if (!text) {
    Log::Error(why + "; preferences read as empty");
    return;
  }
  // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
  nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::Error(FilePath() + ": not a JSON object of preferences; read as empty");
    return;
  }
  // Writing the store back recurses once per level of nesting.
  if (NestsDeeperThan(parsed, kMaxNesting)) {
    Log::Error(FilePath() + ": nested deeper than " + std::to_string(kMaxNesting) + " levels; read as empty");
    return;
  }
  values->json = std::move(parsed);
}

Preferences::~Preferences() = default;

std::string Preferences::FilePath() const { return (fs::path(folder) / FileName).string(); }

bool Preferences::HasKey(const std::string& key) const { return values->json.contains(key); }
void Preferences::SetString(const std::string& key, const std::string& value) { values->json[key] = value; }
void Preferences::SetInt(const std::string& key, int value) { values->json[key] = value; }
void Preferences::SetFloat(const std::string& key, float value) { values->json[key] = value; }
size_t Preferences::Count() const { return values->json.size(); }

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values->json.find(key);
  return it != values->json.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Only a number stored as an integer counts: after SetFloat with 5, this returns the fallback,
// while GetFloat does accept a 5 stored by SetInt.
int Preferences::GetInt(const std::string& key, int fallback) const {
  auto it = values->json.find(key);
  return it != values->json.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
  auto it = values->json.find(key);
  return it != values->json.end() && it->is_number() ? it->get<float>() : fallback;
}

bool Preferences::Save() {
  if (folder.empty()) {
    Log::Error("Preferences: no persistent data folder; not saved");
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string error;
  if (!WriteFileAtomic(FilePath(), values->json.dump(), &error)) {
    Log::Error(FilePath() + ": " + error);
    return false;
  }
  return true;
}

// Memory is emptied first, so the keys are gone even when removing the file fails. A file that
// does not exist sets no error and counts as success.
bool Preferences::Clear() {
  values->json = nlohmann::json::object();
  if (folder.empty()) return true;
  std::error_code ec;
  fs::remove(FilePath(), ec);
  if (ec) {
    Log::Error(FilePath() + ": cannot remove: " + ec.message());
    return false;
  }
  return true;
}

}  // namespace engine
