/*
 * Runs the screen shown during play. UpdateWind writes the level caption and decides whether the
 * hint shows; from then on Update watches the human side's buildings and hides the hint at their
 * first way. SetProgress sizes the colour bars inside the track, and the restart click reloads the
 * level and goes back to the start window.
 */
#include "game/ui/LevelWind.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void LevelWind::UpdateWind() {
  SaveSvc* save = saveSvc();
  SetText(txtLevel, LevelCaption(save->CurrentLevelNum()));
  if (engine::Text* hint = txtHint.Get())
    hint->GetSceneObject().SetActive(PlaysListedLevel() && save->CurrentLevelNum() == kHintLevel);
}

bool LevelWind::IsHintShown() const {
  const engine::Text* hint = txtHint.Get();
  return hint && hint->GetSceneObject().ActiveSelf();
}

void LevelWind::Update() {
  // The buildings are searched only while the hint is up; once hidden, it stays so until
  // UpdateWind shows it again.
  if (!IsHintShown()) return;
  const Level* level = GameContext::Of(*this)->LevelSys->Level.Get();
  if (!level) return;
  for (const auto& c : level->playerControllers()) {
    const PlayerController* side = c.Get();
    if (!side || side->PlayerType() != PlayerType::Player) continue;
    for (const auto& b : side->OwnBuildings()) {
      if (const Building* building = b.Get(); building && !building->GetWayMap().empty()) {
        txtHint->GetSceneObject().SetActive(false);
        return;
      }
    }
  }
}

void LevelWind::ClickBtnRestart() {
  PlayUIClickAudio();
  GameContext::Of(*this)->LevelSys->LoadLevel(saveSvc()->CurrentLevelNum());
  SetWindState(false, false);
  WindMgr* mgr = windMgr();
  // The labels belong to the overlay window, not to this one, so closing this window would leave
  // the old ones on screen.
  if (auto* overlay = mgr->GetWind<DynamicWind>()) overlay->ClearHouseUI();
  mgr->OpenWind<StartWind>(false);
}

engine::Action LevelWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnRestart") return BindClick(this, &LevelWind::ClickBtnRestart);
  return WindowBase::FindClickOperation(name);
}

void LevelWind::SetProgress(const std::vector<float>& pros, bool doShow) {
  engine::RectTransform* track = ProgressTF.Get();
  if (!track) return;
  const engine::Vec2 size = track->Rect().size;
  engine::TweenRunner* tweens = GetScene().GetSystem<engine::TweenRunner>();
  engine::Transform& trackTf = track->GetTransform();
  for (size_t i = 0; i < pros.size(); ++i) {
    // With more values than bars, the bars before this one are already set and the rest of the
    // values are dropped. With fewer values, the remaining bars keep their width.
    if (i >= trackTf.ChildCount()) {
      engine::Log::Error("LevelWind '" + GetSceneObject().Name() + "': ProgressTF has no bar " + std::to_string(i));
      return;
    }
    auto* bar = trackTf.Children()[i]->GetSceneObject().GetComponent<engine::RectTransform>();
    if (!bar) continue;
    // Needed for the immediate case too: a tween still running would overwrite the width set
    // below.
    if (tweens) tweens->StopAll(*bar);
    // A share of 0.25 on a track 600 wide gives a bar of 150.
    const float width = size.x * pros[i];
    if (doShow && tweens) {
      // The tween drives sizeDelta, so the target is the size the bar needs for that width and height.
      engine::RectTransform& b = *bar;
      // sizeDelta is the size beyond what the anchors already span. For a bar stretched over the
      // full height of a 40 high track, anchored.y is 40 and the target's y is 0; with both x
      // anchors at one point, anchored.x is 0 and the target's x is the whole width.
      const engine::Vec2 anchored = b.ParentRect().size * (b.AnchorMax() - b.AnchorMin());
      tweens->SizeDelta(b, engine::Vec2(width, size.y) - anchored, 0.5f);
    } else {
      bar->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    }
  }
}

void LevelWind::Reflect(engine::FieldList<LevelWind>& f) {
  f.Inherit<WindowBase>()
      .Add("ProgressTF", &LevelWind::ProgressTF)
      .Add("txtLevel", &LevelWind::txtLevel)
      .Add("txtHint", &LevelWind::txtHint);
}

}  // namespace game
