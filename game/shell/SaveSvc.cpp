/*
 * Keeps two numbers of progress in a JSON file, and sends pause, quit, requested and direct saves
 * through the same Write. Awake sets the order: the folder's path, then its lock, then Load; the
 * lock's state decides whether leftover temporaries may be removed and whether Write may touch the
 * disk at all. Load and Write share brokenFileInPlace, which bars writing until an unreadable file
 * has been moved, and lastWritten, which spares the disk an unchanged record. The static functions
 * work on a given folder path and need no service instance.
 */
#include "game/shell/SaveSvc.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Storage.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// The save file's integers: JSON numbers without a fraction that fit 32 bits. Returns the fault.
const char* ReadInt32(const nlohmann::json& j, int32_t& out) {
  double value = 0;
  if (j.is_number_integer()) {
    // Compared as 64 bits before narrowing: 3000000000 is refused here, where a cast made first
    // would turn it into some other 32-bit number.
    if (j.is_number_unsigned()) {
      if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return "integer out of range";
      out = static_cast<int32_t>(j.get<uint64_t>());
      return nullptr;
    }
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return "integer out of range";
    out = static_cast<int32_t>(v);
    return nullptr;
  }
  if (!j.is_number_float()) return "expected an integer";
  value = j.get<double>();
  // A whole value written as a float passes, so 3.0 reads as 3 and 1e3 as 1000, while 2.5 is
  // refused.
  if (std::floor(value) != value) return "expected an integer, found a number with a fraction";
  // Must come before the cast: converting a double outside the range of int32_t is undefined
  // behaviour.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return "integer out of range";
  out = static_cast<int32_t>(value);
  return nullptr;
}

}  // namespace

// An empty folder gives an empty path, which the callers take as "nowhere to save". "/data" gives
// "/data/SaveData/GameData.json".
std::string SaveSvc::SaveFilePath(const std::string& persistentDataPath) {
  if (persistentDataPath.empty()) return {};
  return persistentDataPath + "/" + FolderName + "/" + FileName;
}

std::string SaveSvc::SaveFilePath() const { return SaveFilePath(folder); }

std::string SaveSvc::ToJson(const ::game::SaveData& record) {
  // The ordered type keeps insertion order. Write compares this text with lastWritten, so the same
  // record must give the same string; the default one is {"CurrentLevelNum":1,"Coin":0}.
  nlohmann::ordered_json j;
  j["CurrentLevelNum"] = record.CurrentLevelNum;
  j["Coin"] = record.Coin;
  return j.dump();
}

// Without a platform the folder stays empty: LockFolder then does nothing and Load reports it and
// keeps the defaults.
void SaveSvc::Awake() {
  if (engine::Platform* platform = GetScene().GetPlatform()) {
    folder = platform->PersistentDataPath();
    platform->onPause.Subscribe(this, &SaveSvc::OnApplicationPause);
    platform->onQuit.Subscribe(this, &SaveSvc::OnApplicationQuit);
  }
  LockFolder();
  Load();
}

void SaveSvc::LockFolder() {
  if (folder.empty()) return;
  // The first run's folder is made here, so that its lock can be taken.
  std::error_code ec;
  fs::create_directories(folder, ec);
  folderLock = std::make_unique<engine::FolderLock>(folder, LockFileName);
  // A file system without locks saves on: each write still has its own temporary file, so the save is
  // never torn. A lock file that cannot serve (a link, a folder in its place) leaves no way to know
  // who else writes: this copy plays without saving.
  lockRefused = folderLock->GetState() == engine::FolderLock::State::Refused;
  if (lockRefused)
    engine::Log::Error(folder + ": " + folderLock->Reason() + "; this copy plays without saving");
  heldElsewhere = folderLock->GetState() == engine::FolderLock::State::HeldElsewhere;
  // Not a fault of the data: commands that never save (dump, validate) run on as usual.
  if (heldElsewhere)
    engine::Log::Info(folder + ": another copy of the game is using this data folder (" + LockFileName +
                       " is locked); this copy plays without saving");
  // Holding the folder, no other copy writes the save: temporaries beside it are what a crash left.
  if (folderLock->GetState() == engine::FolderLock::State::Held) engine::RemoveStaleTemporaries(SaveFilePath());
}

void SaveSvc::OnDestroy() {
  if (engine::Platform* platform = GetScene().GetPlatform()) {
    platform->onPause.Unsubscribe(this, &SaveSvc::OnApplicationPause);
    platform->onQuit.Unsubscribe(this, &SaveSvc::OnApplicationQuit);
  }
}

void SaveSvc::Load() {
  // Reset first, so that each early return below leaves the defaults in place.
  data = {};
  const std::string file = SaveFilePath();
  if (file.empty()) {
    engine::Log::Error("SaveSvc: no persistent data folder; progress starts from the defaults and is not kept");
    return;
  }
  std::error_code ec;
  // Nothing saved yet. lastWritten stays unset, so the first Write goes to the disk even if the
  // record still holds the defaults.
  if (!fs::exists(file, ec)) return;

  std::string why;
  const auto text = engine::ReadWholeFile(file, kMaxFileBytes, &why);
  std::string fault;
  ::game::SaveData read;
  if (!text) {
    fault = "cannot be read (" + why.substr(why.rfind(": ") + 2) + ")";
  } else {
    // The last argument turns exceptions off; a syntax error comes back as a discarded value
    // instead.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
      fault = "not valid JSON";
    } else if (!j.is_object()) {
      fault = "expected an object";
    } else {
      // Values go into a separate record, so a valid CurrentLevelNum followed by a faulty Coin
      // changes nothing in data.
      for (const auto& [key, target] : {std::pair{"CurrentLevelNum", &read.CurrentLevelNum}, std::pair{"Coin", &read.Coin}}) {
        auto it = j.find(key);
        // A missing member is no fault and keeps its default: {"Coin":5} loads as level 1 with 5
        // coins.
        if (it == j.end()) continue;
        if (const char* error = ReadInt32(*it, *target)) {
          fault = std::string(key) + ": " + error;
          break;
        }
      }
    }
  }
  if (fault.empty()) {
    data = read;
    // The text as this class would write it, not as it was found, so a hand-edited file with extra
    // members stays as it is until one of the two values changes.
    lastWritten = ToJson(read);
    return;
  }
  // Raised before the attempt; SetAsideBrokenFile lowers it only when the rename succeeds.
  brokenFileInPlace = true;
  const std::string aside = SetAsideBrokenFile();
  engine::Log::Error(file + ": " + fault + "; " +
                     (aside.empty() ? "it could not be moved aside and is left untouched"
                                    : "kept as " + fs::path(aside).filename().string()) +
                     "; play starts from the defaults");
}

std::string SaveSvc::SetAsideBrokenFile() {
  const std::string file = SaveFilePath();
  std::error_code ec;
  // Takes the first free number from 1 to 999, so earlier broken files are kept: with .broken-1
  // present the next is .broken-2. With no number free, or when the rename fails, the file stays
  // where it is.
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = file + ".broken-" + std::to_string(n);
    if (fs::exists(aside, ec)) continue;
    fs::rename(file, aside, ec);
    if (ec) return {};
    brokenFileInPlace = false;
    return aside;
  }
  return {};
}

bool SaveSvc::SaveData() {
  lastSaveFailed = !Write();
  return !lastSaveFailed;
}

// Each failing exit leaves lastWritten as it was, so the next call does not mistake the unsaved
// record for a written one.
bool SaveSvc::Write() {
  // Said once, at creation.
  if (heldElsewhere || lockRefused) return false;
  const std::string file = SaveFilePath();
  if (file.empty()) {
    engine::Log::Error("SaveSvc: no persistent data folder; progress not saved");
    return false;
  }
  // A file that Load could not move gets another chance at each save.
  if (brokenFileInPlace && SetAsideBrokenFile().empty()) {
    engine::Log::Error(file + ": the unreadable save file is still in place; not overwritten, not saved");
    return false;
  }
  std::error_code ec;
  const fs::path dir = fs::path(folder) / FolderName;
  if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
  if (ec) {
    engine::Log::Error(file + ": cannot create the folder: " + ec.message() + "; retried at the next pause or quit");
    return false;
  }
  // The same record again would only rewrite the file: a copy shown again after another one saved
  // must not put its older file back.
  std::string text = ToJson(data);
  // The file must also still exist: if it was deleted while the game ran, even an unchanged record
  // is written again.
  if (lastWritten == text && fs::exists(file, ec)) return true;
  std::string error;
  if (!engine::WriteFileAtomic(file, text, &error)) {
    engine::Log::Error(file + ": " + error + "; retried at the next pause or quit");
    return false;
  }
  lastWritten = std::move(text);
  return true;
}

bool SaveSvc::IsFisrtPlay() const {
  const std::string file = SaveFilePath();
  std::error_code ec;
  return file.empty() || !fs::exists(file, ec);
}

// The request is dropped whatever SaveData answers, so a failing disk is not tried again on each
// frame.
void SaveSvc::Update() {
  if (!needSave) return;
  SaveData();
  needSave = false;
}

void SaveSvc::OnApplicationPause(bool nowPaused) {
  // Only the change from running to paused saves; a repeated pause report does not.
  const bool entering = nowPaused && !paused;
  paused = nowPaused;
  if (entering) SaveData();
}

void SaveSvc::OnApplicationQuit() { SaveData(); }

void SaveSvc::ClearUserData() const {
  engine::Platform* platform = GetScene().GetPlatform();
  if (!platform) {
    engine::Log::Error("SaveSvc::ClearUserData: the game has no platform, so no folder to clear");
    return;
  }
  ClearUserData(platform->PersistentDataPath());
}

// Stops at the first failure, so an error about the preferences can come with saveRemoved already
// true.
SaveSvc::Cleared SaveSvc::ClearUserData(const std::string& persistentDataPath) {
  Cleared cleared;
  auto fail = [&](const std::string& why) {
    cleared.error = why;
    engine::Log::Error("SaveSvc::ClearUserData: " + why);
    return cleared;
  };
  if (persistentDataPath.empty()) return fail("no persistent data folder");
  std::error_code ec;
  if (!fs::is_directory(persistentDataPath, ec)) return fail(persistentDataPath + " is not a folder");
  const fs::path file = fs::path(persistentDataPath) / FolderName / FileName;
  // A save file that is not there gives false without an error, so clearing an empty folder
  // succeeds.
  cleared.saveRemoved = fs::remove(file, ec);
  if (ec) return fail(file.string() + ": cannot delete: " + ec.message());
  engine::Preferences prefs(persistentDataPath);
  // Asked before Clear, which empties what is being looked at.
  cleared.preferencesRemoved = fs::exists(prefs.FilePath(), ec) || prefs.Count() > 0;
  if (!prefs.Clear()) return fail(prefs.FilePath() + ": cannot delete");
  return cleared;
}

}  // namespace game
