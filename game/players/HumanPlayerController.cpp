/*
 * Polls the pointer once per late frame and turns a press into a way gesture or a swipe.
 * StartBuilding and isShowWave carry the gesture from frame to frame: what the press hits decides
 * which one is set, and release resets both. While StartBuilding is set, later frames of the same
 * press do nothing here.
 */
#include "game/players/HumanPlayerController.h"

#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/GameContext.h"
#include "game/shell/LevelServices.h"
#include "game/shell/MatchState.h"
#include "game/shell/PathDefine.h"
#include "game/ways/WayStandard.h"

namespace game {
namespace {

constexpr float kPointerRayLength = 1000.0f;

}  // namespace

void HumanPlayerController::Init(const CharacterData& characterData) {
  PlayerController::Init(characterData);
  waveTF = GetTransform().Find("WayEraser/wave");
}

void HumanPlayerController::ShowWave(bool shown) {
  isShowWave = shown;
  if (engine::Transform* wave = waveTF.Get()) wave->GetSceneObject().SetActive(shown);
}

void HumanPlayerController::LateUpdate() {
  if (!isStart) return;
  const MatchState* level = GameContext::Of(*this)->Levels->Match();
  if (level && level->IsEnd()) return;
  engine::Scene& scene = GetScene();
  const engine::Platform* platform = scene.GetPlatform();
  if (!platform) return;
  const engine::PointerState& pointer = platform->Pointer();

  if (!pointer.held) {
    if (Building* start = StartBuilding.Get()) {
      // On release, a way that has found no end building is removed, while one that has an end
      // stays.
      const WayStandard* way = start->NewWay();
      if (way && !way->EndBuilding()) start->DestroyWay();
    }
    StartBuilding = nullptr;
    if (isShowWave) ShowWave(false);
    return;
  }
  // A press that began on a building is spent until release, so dragging on from it cannot turn
  // into a swipe.
  if (StartBuilding) return;

  auto* physics = scene.GetSystem<engine::PhysicsWorld>();
  const engine::Camera* camera = engine::Camera::Main(scene);
  if (!physics || !camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(pointer.position);
  engine::RaycastHit hit;

  if (!isShowWave) {
    // One cast over both layers lets a single hit decide which gesture the press becomes.
    if (!physics->Raycast(ray, hit, kPointerRayLength, physics->Mask({"Selectable", "Ground"})) || !hit.collider) return;
    const engine::SceneObject& object = hit.collider->GetSceneObject();
    const std::string& layer = physics->Settings().layers.LayerToName(object.Layer());
    if (layer == "Selectable") {
      GameContext::Of(*this)->AudioSvc->PlayUiAudio(PathDefine::ButClickMusic);
      Building* building = object.GetComponentInParent<Building>(true);
      // Assigned before the ownership and slot tests, so a refused building also holds the press
      // and is refused once, not on each frame.
      StartBuilding = building;
      if (building && building->RemainWayNum() >= 1 && IsOwnBuilding(*building)) {
        GameContext::Of(*this)->AudioSvc->ShakeMedium();
        building->CreateWay();
      } else if (building) {
        // Every way slot of this building is taken (a tower has none), or it is not the player's: no
        // way starts here.
        FeedbackFX::Refuse(*this, building->GetTransform().Parent(), building->WayPos());
      }
      return;
    }
    if (layer != "Ground") return;
    // A pointer held still on the ground starts no swipe; movement on either axis is enough to
    // begin one.
    if (platform->GetAxis("Mouse X") == 0.0f && platform->GetAxis("Mouse Y") == 0.0f) return;
    // Placed before it shows, so its trail starts under the finger.
    if (engine::Transform* wave = waveTF.Get()) wave->SetPosition(hit.point);
    ShowWave(true);
  }

  // Once the wave shows, only the ground is cast against, so buildings under the pointer do not
  // interrupt the swipe. A frame that misses the ground leaves the wave at its last point.
  if (physics->Raycast(ray, hit, kPointerRayLength, physics->Mask({"Ground"}))) {
    if (engine::Transform* wave = waveTF.Get()) wave->SetPosition(hit.point);
  }
}

void HumanPlayerController::Reflect(engine::FieldList<HumanPlayerController>& f) { f.Inherit<PlayerController>(); }

}  // namespace game
