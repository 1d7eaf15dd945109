#include "game/level/Level.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/config/GameTypes.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"

namespace game {

void Level::Init() {
  // Objects of a cleared level linger until the frame ends; they are not part of this one.
  buildingList.clear();
  for (Building* b : GetSceneObject().GetComponentsInChildren<Building>())
    if (!b->GetSceneObject().IsDestroyRequested()) buildingList.emplace_back(b);
  controllerList.clear();
  for (PlayerController* p : GetSceneObject().GetComponentsInChildren<PlayerController>())
    if (!p->GetSceneObject().IsDestroyRequested()) controllerList.emplace_back(p);
}

void Level::Clear() {
  isEnd = false;
  buildingList.clear();
  controllerList.clear();
  if (GameContext* game = GameContext::Of(*this)) game->matchSignals.levelCleared.Invoke();
  engine::Transform* root = LevelTF.Get();
  if (!root) return;
  // Destruction waits for the end of the frame; hidden now, the old level is not drawn beside the new one.
  for (engine::Transform* child : root->Children()) {
    child->GetSceneObject().SetActive(false);
    GetScene().Destroy(&child->GetSceneObject());
  }
}

void Level::StartPlay() {
  SetProgress(false);
  GameContext::Of(*this)->matchSignals.playStarted.Invoke();
  // Copies: a start may capture or create, but the lists of this match stay as collected.
  const auto controllers = controllerList;
  for (const auto& c : controllers)
    if (auto* controller = c.Get()) controller->StartPlay();
  const auto all = buildingList;
  for (const auto& b : all)
    if (auto* building = b.Get()) building->StartPlay();
}

std::vector<float> Level::ProgressShares() const {
  float slots[4] = {0, 0, 0, 0};
  float total = 0;
  for (const auto& c : controllerList) {
    const PlayerController* controller = c.Get();
    if (!controller || !controller->PlayerMaterialsData()) continue;
    const int colour = static_cast<int>(controller->PlayerMaterialsData()->color);
    if (colour < 0 || colour > 3) continue;  // grey takes no part in the bar
    const float v = static_cast<float>(controller->AllBuildingHP());
    total += v;
    slots[colour] = v;
  }
  std::vector<float> shares(4, 0.0f);
  // With nothing held by the coloured sides there is nothing to divide: every bar shows empty.
  if (total > 0)
    for (int i = 0; i < 4; ++i) shares[static_cast<size_t>(i)] = slots[i] / total;
  return shares;
}

void Level::SetProgress(bool doShow) {
  auto& progress = GameContext::Of(*this)->matchSignals.progressChanged;
  if (!progress.Empty()) progress.Invoke(ProgressShares(), doShow);
}

void Level::CheckWinFail() {
  bool win = true;
  for (const auto& b : buildingList) {
    const Building* building = b.Get();
    if (!building) continue;
    if (building->IsCanBeIgnoreToWin()) continue;
    if (building->Owner() && building->Owner()->PlayerType() == PlayerType::Player) continue;
    win = false;
    break;
  }
  if (win) Win();

  bool lose = true;
  for (const auto& b : buildingList) {
    const Building* building = b.Get();
    if (building && building->Owner() && building->Owner()->PlayerType() == PlayerType::Player) {
      lose = false;
      break;
    }
  }
  if (lose) Fail();
}

void Level::Win() {
  if (isEnd) return;
  isEnd = true;
  // The level played, not the one saved, is the one passed (a tool may play any); a description from
  // outside the list has no place in it and leaves the save alone.
  SaveSvc& save = *GameContext::Of(*this)->SaveSvc;
  const ::game::LevelSys& levels = *GameContext::Of(*this)->LevelSys;
  if (levels.TextSource().empty()) {
    const int32_t played = levels.PlayedLevelNum() > 0 ? levels.PlayedLevelNum() : save.CurrentLevelNum();
    save.SetCurrentLevelNum(played >= Constant::MaxLevel ? 1 : played + 1);  // never past the 32-bit range
  }
  GameContext::Of(*this)->matchSignals.won.Invoke();
}

void Level::Fail() {
  if (isEnd) return;
  isEnd = true;
  GameContext::Of(*this)->matchSignals.lost.Invoke();
}

void Level::Reflect(engine::FieldList<Level>& f) { f.Add("LevelTF", &Level::LevelTF); }

}  // namespace game
