#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Platform.h"
#include "engine/platform/Storage.h"

namespace game {

// The persisted progress, written in this member order.
struct SaveData {
  int32_t CurrentLevelNum = 1;
  int32_t Coin = 0;
};

// Keeps the player's progress: read from "SaveData/GameData.json" of the scene platform's persistent
// data folder when the component is created, written when the application enters pause, when it
// quits, and on the frame after RequestSave, each time only when the record differs from the one last
// written or read (the file stays as it is). A file that cannot be read as a save record is set
// aside (GameData.json.broken-<n>) and play starts from the defaults; a failed write is reported
// and the next pause or quit tries again. The service holds a lock on the data folder while it lives:
// a second copy of the game on the same folder says so once and plays without saving, so neither
// copy's save is written over by the other's older record.
class SaveSvc : public engine::Component {
 public:
  static constexpr const char* FolderName = "SaveData";
  static constexpr const char* FileName = "GameData.json";
  // Beside the save folder in the persistent data folder.
  static constexpr const char* LockFileName = "SaveData.lock";
  // The record is two numbers (about 40 bytes); a hand-edited file may carry more members, but past
  // this it is not a save: it is set aside like any unreadable one.
  static constexpr size_t kMaxFileBytes = 1 << 20;

  int32_t CurrentLevelNum() const { return data.CurrentLevelNum; }
  void SetCurrentLevelNum(int32_t value) { data.CurrentLevelNum = value; }
  int32_t Coin() const { return data.Coin; }
  void SetCoin(int32_t value) { data.Coin = value; }

  void InitSvc() {}
  // Writes the record now; false (reported) when the file cannot be written.
  bool SaveData();
  // True when no save file exists, asked of the file system on every call.
  bool IsFisrtPlay() const;
  // Asks for a write on the next frame tick.
  void RequestSave() { needSave = true; }
  bool NeedSave() const { return needSave; }
  // True when the last write did not reach the file (also when another copy of the game holds the folder).
  bool LastSaveFailed() const { return lastSaveFailed; }
  // True when another copy of the game holds the data folder: this one never writes.
  bool FolderHeldElsewhere() const { return heldElsewhere; }
  // True when the folder's lock file cannot serve (reported at creation): this one never writes.
  bool LockRefused() const { return lockRefused; }

  // Maintenance: deletes the save file of this game's persistent data folder and empties the
  // preference store. The in-memory record is left as it is.
  void ClearUserData() const;
  // What clearing a folder did; error (already reported) says why it could not.
  struct Cleared {
    bool saveRemoved = false;
    bool preferencesRemoved = false;
    std::string error;
  };
  static Cleared ClearUserData(const std::string& persistentDataPath);

  // Empty when the scene has no platform or the platform no data folder.
  std::string SaveFilePath() const;
  static std::string SaveFilePath(const std::string& persistentDataPath);
  // The save record as written: compact JSON, members in declaration order.
  static std::string ToJson(const ::game::SaveData& record);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();

 private:
  void Load();
  void LockFolder();
  bool Write();
  // Renames a broken save file out of the way; the new path, or empty when it could not be moved.
  std::string SetAsideBrokenFile();

  ::game::SaveData data;
  bool needSave = false;
  bool paused = false;
  bool brokenFileInPlace = false;  // a broken file could not be moved yet: never write over it
  bool heldElsewhere = false;
  bool lockRefused = false;
  bool lastSaveFailed = false;
  std::unique_ptr<engine::FolderLock> folderLock;
  std::string folder;
  std::optional<std::string> lastWritten;  // the record as last written or read: unchanged, not written again
};

}  // namespace game
