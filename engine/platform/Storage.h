#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/AtomicFile.h"

namespace engine {


// An advisory lock on a folder (flock on a lock file inside it), held while the object lives. Only one
// holder at a time, whether in another process or another open in this one.
class FolderLock {
 public:
  enum class State {
    Held,            // this object holds the folder
    HeldElsewhere,   // someone else holds it
    Refused,         // the lock file cannot serve: missing folder, a link, a folder or other non-file
                     // in its place, or it cannot be opened; nobody can tell who else writes
    Unavailable,     // the file system takes no locks: nothing is known
  };

  FolderLock(const std::string& folder, const std::string& lockFileName);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State GetState() const { return state; }
  const std::string& LockFile() const { return lockFile; }
  // Why the lock is Refused or Unavailable.
  const std::string& Reason() const { return reason; }

 private:
  std::string lockFile;
  std::string reason;
  State state = State::Unavailable;
  int fd = -1;
};

// The whole content of a regular file of at most maxBytes, read into a buffer sized from the file's
// own length. None, with the reason in error (naming the file), when it is missing, a folder or a
// device, longer than maxBytes, or unreadable.
std::optional<std::string> ReadWholeFile(const std::string& file, size_t maxBytes, std::string* error = nullptr);

// The key-value preference store: a JSON object in "prefs.json" of the persistent data folder.
// Changes stay in memory until Save; Clear empties the store and its file at once.
class Preferences {
 public:
  static constexpr const char* FileName = "prefs.json";
  // A few settings of the game; anything near this size is not a store the game wrote.
  static constexpr size_t kMaxFileBytes = 1 << 20;

  // Reads the store of the folder; an unreadable or broken file is reported and read as empty.
  explicit Preferences(std::string persistentDataPath);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  bool HasKey(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  size_t Count() const;

  // Writes the store; false (reported) when it cannot.
  bool Save();
  // Removes every key and deletes the file; false (reported) when the file cannot be removed.
  bool Clear();

  std::string FilePath() const;

 private:
  // The JSON object of the file, kept out of this header.
  struct Values;
  std::string folder;
  std::unique_ptr<Values> values;
};

}  // namespace engine
