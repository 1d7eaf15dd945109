/*
 * Lays, draws and removes the way between two buildings. A way has two lines: the normal one runs
 * from the start building, the opposite one from the end building, and when both are held they
 * meet halfway. While the human's pointer is held, Update drags the free end and tests it for
 * obstacles; on release it connects the way, refuses it, or adds a line to the enemy way that
 * already joins the two buildings. An empty line owner means that side is not held, and AddLine
 * and Destroy keep owners, visible lines and the buildings' own way records in step. Init has to
 * come first, as it finds the lines and creates their trigger boxes.
 */
#include "game/ways/WayStandard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/buildings/Building.h"
#include "game/shell/GameEvents.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/PathDefine.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/GameContext.h"
#include "game/shell/Interfaces.h"
#include "game/shell/TriggerEvent.h"

namespace game {
namespace {

constexpr float kPointerRayLength = 1000.0f;
// The physics refuses empty boxes; a line of length 0 keeps a sliver of a box instead.
constexpr float kMinBoxLength = 0.001f;
const engine::Color kBlockTint{0, 0, 0, 0.5f};

// Falls back to opaque white when there is no controller or it has no materials.
engine::Color WayColorOf(const PlayerController* controller) {
  const PlayerMaterialsData* materials = controller ? controller->PlayerMaterialsData() : nullptr;
  return materials ? engine::Color(materials->wayColor) : engine::Color(1, 1, 1, 1);
}

void Show(const engine::Ref<engine::Transform>& t, bool shown) {
  if (engine::Transform* tf = t.Get()) tf->GetSceneObject().SetActive(shown);
}

}  // namespace

Building* WayStandard::StartBuilding() const { return startBuilding.Get(); }
Building* WayStandard::EndBuilding() const { return endBuilding.Get(); }
Building* WayStandard::LastBuilding() const { return lastBuilding.Get(); }
PlayerController* WayStandard::NormalLineOwner() const { return normalLineOwner.Get(); }
PlayerController* WayStandard::OppositeLineOwner() const { return oppositeLineOwner.Get(); }
engine::LineRenderer* WayStandard::NormalLine() const { return normalLine.Get(); }
engine::LineRenderer* WayStandard::OppositeLine() const { return oppositeLine.Get(); }
engine::BoxCollider* WayStandard::NormalCollider() const { return normalCollider.Get(); }
engine::BoxCollider* WayStandard::OppositeCollider() const { return oppositeCollider.Get(); }
// Null once Init has failed or before it has run, so callers outside the set-up path test the
// result first.
engine::Material* WayStandard::NormalMat() const { return normalLine ? &normalLine->GetMaterial() : nullptr; }
engine::Material* WayStandard::OppositeMat() const { return oppositeLine ? &oppositeLine->GetMaterial() : nullptr; }

bool WayStandard::IsHuman(const PlayerController* controller) {
  return controller && controller->PlayerType() == PlayerType::Player;
}

// Looks up both halves of the template before changing anything, so an incomplete template leaves
// the way without colliders, subscriptions or start building.
void WayStandard::Init(const engine::Color& color, Building& building) {
  PathNormal = GetTransform().Find("PathNormal");
  PathOpposite = GetTransform().Find("PathOpposite");
  engine::Transform* normalPhysics = PathNormal ? PathNormal->Find("Path Physics") : nullptr;
  engine::Transform* oppositePhysics = PathOpposite ? PathOpposite->Find("Path Physics") : nullptr;
  normalLine = PathNormal ? PathNormal->GetSceneObject().GetComponentInChildren<engine::LineRenderer>(true) : nullptr;
  oppositeLine =
      PathOpposite ? PathOpposite->GetSceneObject().GetComponentInChildren<engine::LineRenderer>(true) : nullptr;
  auto* normalRelay = normalPhysics ? normalPhysics->GetSceneObject().GetComponent<TriggerEvent>() : nullptr;
  auto* oppositeRelay = oppositePhysics ? oppositePhysics->GetSceneObject().GetComponent<TriggerEvent>() : nullptr;
  if (!normalLine || !oppositeLine || !normalRelay || !oppositeRelay) {
    engine::Log::Error("WayStandard on \"" + GetSceneObject().Name() +
                       "\": the way template needs \"PathNormal\" and \"PathOpposite\", each with a LineRenderer "
                       "and a child \"Path Physics\" carrying a TriggerEvent");
    // Both lines are cleared even if one was found: the position setters, the materials and the
    // dragging test these references and then do nothing.
    normalLine = nullptr;
    oppositeLine = nullptr;
    return;
  }
  usable = true;
  // Visibility is also state: AddLine takes a hidden opposite line as the free side.
  Show(PathOpposite, false);

  normalCollider = normalPhysics->GetSceneObject().AddComponent<engine::BoxCollider>();
  oppositeCollider = oppositePhysics->GetSceneObject().AddComponent<engine::BoxCollider>();
  for (engine::BoxCollider* box : {normalCollider.Get(), oppositeCollider.Get()}) {
    box->SetIsTrigger(true);
    box->SetSize(engine::Vec3(0.5f, 1.0f, kMinBoxLength));
    // Half the height as centre puts the box on its object's origin, reaching from y 0 to 1.
    // Length and z centre follow later in SetEndPos.
    box->SetCenter(engine::Vec3(0, 0.5f, 0));
  }
  normalRelay->TriggerEnterHandler.Subscribe(this, &WayStandard::OnTriggerEnterNormalLine);
  oppositeRelay->TriggerEnterHandler.Subscribe(this, &WayStandard::OnTriggerEnterOppositeLine);

  NormalMat()->SetColor("_TintColor", color);
  startBuilding = &building;
  // Kept so that SetBlock can restore the tint after an obstacle has darkened the line.
  normalColor = color;
  normalLineOwner = building.Owner();
}

// Set the start before the end: SetEndPos reads point 0 to work out the length of the box, and
// moving the start alone leaves the box as it was.
void WayStandard::SetNormalStartPos(const engine::Vec3& position) {
  if (auto* line = normalLine.Get()) line->SetPosition(0, position);
}

void WayStandard::SetNormalEndPos(const engine::Vec3& position) {
  if (normalLine && normalCollider) SetEndPos(*normalLine, *normalCollider, position, false);
}

void WayStandard::SetOppositeStartPos(const engine::Vec3& position) {
  if (auto* line = oppositeLine.Get()) line->SetPosition(0, position);
}

void WayStandard::SetOppositeEndPos(const engine::Vec3& position) {
  if (oppositeLine && oppositeCollider) SetEndPos(*oppositeLine, *oppositeCollider, position, true);
}

// Moves point 1 of the line and fits the trigger box to the stretch between both points. LookAt
// turns the box's local z axis towards the end, so only the z parts of centre and size need to
// change.
void WayStandard::SetEndPos(engine::LineRenderer& line, engine::BoxCollider& box, const engine::Vec3& end,
                            bool opposite) {
  line.SetPosition(1, end);
  engine::Transform& boxTF = box.GetTransform();
  boxTF.LookAt(end);
  const engine::Vec3 start = line.GetPosition(0);
  const float length = glm::distance(start, end);
  engine::Vec3 center = box.Center();
  if (opposite) {
    // The box object sits at the start building's way point while the opposite line runs back from
    // the end building: the box covers the stretch that ends at the line's start.
    center.z = glm::distance(boxTF.Position(), start) - 0.5f * length;
  } else {
    // Here the box object is taken to sit at the line's start: a line of length 4 gets its centre
    // at 2 and covers 0 to 4.
    center.z = 0.5f * length;
  }
  box.SetCenter(center);
  engine::Vec3 size = box.Size();
  size.z = std::max(length, kMinBoxLength);
  box.SetSize(size);
}

void WayStandard::Update() {
  // Scrolls the texture by half its width per second; after 4 seconds the offset is -2.
  const float offset = static_cast<float>(-0.5 * GetScene().GetTime().time);
  if (auto* m = NormalMat()) m->SetTextureOffset("_MainTex", engine::Vec2(offset, 0));
  if (auto* m = OppositeMat()) m->SetTextureOffset("_MainTex", engine::Vec2(offset, 0));

  // Dragging and releasing concern only a way whose normal line the human holds; other ways just
  // scroll their texture.
  if (!IsHuman(normalLineOwner.Get())) return;
  const engine::Platform* platform = GetScene().GetPlatform();
  if (!platform) return;
  if (platform->Pointer().held) {
    // A connected way is no longer dragged. The order matters: the obstacle test uses the end
    // point and the candidate building that MoveWay has just set.
    if (!endBuilding) {
      MoveWay();
      CheckObstacle();
    }
    return;
  }

  Building* start = startBuilding.Get();
  // Letting go over the building the way came from is no connection, so it is dropped as a target.
  if (lastBuilding.Get() == start) lastBuilding = nullptr;
  Building* target = lastBuilding.Get();
  if (start && isBlock) {
    // Released where the way cannot reach (behind an obstacle, or over a building it already holds):
    // say so where the finger let go.
    const engine::Vec3 end = normalLine ? normalLine->GetPosition(1) : (target ? target->WayPos() : start->WayPos());
    FeedbackFX::Refuse(*this, GetTransform().Parent(), end);
    lastBuilding = nullptr;
    return;
  }
  if (!target || !start) return;
  // A way leading from the target back to the start decides the case: held by another owner it is
  // contested, held by the same owner it is replaced by this one.
  WayStandard* back = target->GetWay(*start);
  PlayerController* startOwner = start->Owner();
  if (back && startOwner != target->Owner()) {
    GameContext::Of(*this)->AudioSvc->ShakeMedium();
    GameContext::Of(*this)->AudioSvc->PlayUiAudio(PathDefine::WayLaidMusic);
    back->AddLine(WayColorOf(startOwner), *start);
    // The contest is asked for once: this way stays unconnected and is removed by the human input.
    lastBuilding = nullptr;
    return;
  }
  if (back) {
    // The reverse way is withdrawn before this one is registered, so laying a way against one's
    // own turns its direction round.
    back->Destroy(*target);
    SetEndBuilding();
    return;
  }
  if (start->GetWay(*target)) {
    // The two are joined already: refused where the finger let go.
    FeedbackFX::Refuse(*this, GetTransform().Parent(), target->WayPos());
    lastBuilding = nullptr;
    return;
  }
  GameContext::Of(*this)->AudioSvc->ShakeMedium();
  SetEndBuilding();
}

void WayStandard::MoveWay() {
  engine::Scene& scene = GetScene();
  auto* physics = scene.GetSystem<engine::PhysicsWorld>();
  const engine::Camera* camera = engine::Camera::Main(scene);
  const engine::Platform* platform = scene.GetPlatform();
  if (!physics || !camera || !platform || !normalLine) return;
  const engine::Ray ray = camera->ScreenPointToRay(platform->Pointer().position);
  engine::RaycastHit hit;
  // When the ray meets neither ground nor building, the line keeps its last end and the candidate
  // stays as it was.
  if (!physics->Raycast(ray, hit, kPointerRayLength, physics->Mask({"Ground", "Building"}))) return;
  if (!hit.collider) return;
  const engine::SceneObject& object = hit.collider->GetSceneObject();
  const std::string& layer = physics->Settings().layers.LayerToName(object.Layer());
  if (layer == "Ground") {
    // The end takes the height of the line's start to keep the line level: a start at y 0.2 and a
    // hit at (3, 0, 5) give (3, 0.2, 5).
    SetNormalEndPos(engine::Vec3(hit.point.x, normalLine->GetPosition(0).y, hit.point.z));
    lastBuilding = nullptr;
  } else if (layer == "Building") {
    Building* b = object.GetComponentInParent<Building>(true);
    // Still over the same candidate, so the line already ends at its way point.
    if (!b || b == lastBuilding.Get()) return;
    SetNormalEndPos(b->WayPos());
    Building* start = startBuilding.Get();
    if (start && start->GetWay(*b)) {
      // An already joined building is not accepted as a candidate. CheckObstacle then meets it as
      // a foreign building if its ray hits it, which blocks the way and leads to the refusal on
      // release.
      lastBuilding = nullptr;
    } else {
      lastBuilding = b;
    }
  }
}

void WayStandard::CheckObstacle() {
  auto* physics = GetScene().GetSystem<engine::PhysicsWorld>();
  if (!physics || !normalLine) return;
  const engine::Vec3 p0 = normalLine->GetPosition(0);
  const engine::Vec3 p1 = normalLine->GetPosition(1);
  const float distance = glm::distance(p0, p1);
  // A line of no length has no direction to divide out and cannot be obstructed, so it counts as
  // free.
  if (distance > 0.0f) {
    const std::vector<engine::RaycastHit> hits =
        physics->RaycastAll(p0, (p1 - p0) / distance, distance, physics->Mask({"Building", "Obstacle", "Water"}));
    const Building* start = startBuilding.Get();
    const Building* last = lastBuilding.Get();
    for (const engine::RaycastHit& hit : hits) {
      const Building* b = hit.collider ? hit.collider->GetSceneObject().GetComponentInParent<Building>(true) : nullptr;
      // Hits on the start and on the candidate are expected, as the line runs between them.
      // Anything else, be it a third building or a hit that belongs to no building, blocks the
      // way.
      if (!b || (b != start && b != last)) {
        SetBlock(true);
        return;
      }
    }
  }
  SetBlock(false);
}

// The flag outlives the drag: Update reads it after release to choose between refusing and
// connecting.
void WayStandard::SetBlock(bool blocked) {
  if (auto* m = NormalMat()) m->SetColor("_TintColor", blocked ? kBlockTint : normalColor);
  isBlock = blocked;
}

// Turns the candidate into the fixed end. Setting endBuilding stops further dragging, and clearing
// lastBuilding keeps Update from handling the same release again on the next frame.
void WayStandard::SetEndBuilding() {
  endBuilding = lastBuilding;
  lastBuilding = nullptr;
  Building* start = startBuilding.Get();
  Building* end = endBuilding.Get();
  if (start && end) {
    start->AddWay(*end, *this);
    GameContext::Of(*this)->AudioSvc->PlayUiAudio(PathDefine::WayLaidMusic);
    GameEvents::Report(GetScene(), {.name = "way_laid", .from = start, .to = end, .owner = start->Owner()});
  }
}

// For an end that is already known: it needs no candidate and plays no sound, and the line's
// points are left to the caller.
void WayStandard::SetEndBuilding(Building& building) {
  endBuilding = &building;
  if (Building* start = startBuilding.Get()) {
    start->AddWay(building, *this);
    GameEvents::Report(GetScene(), {.name = "way_laid", .from = start, .to = &building, .owner = start->Owner()});
  }
}

// Adds the second line to a way that has one, for the given building at the free end. With the
// start at 0 and the end at 10 both lines stop at 5. Nothing happens until the way is connected at
// both ends.
void WayStandard::AddLine(const engine::Color& color, Building& building) {
  Building* start = startBuilding.Get();
  Building* end = endBuilding.Get();
  if (!start || !end || !PathOpposite || !PathNormal) return;
  const engine::Vec3 mid = (start->WayPos() + end->WayPos()) * 0.5f;
  // A visible opposite line means the normal side is the free one, as after Destroy has withdrawn
  // the normal line; otherwise the opposite side is taken.
  if (PathOpposite->GetSceneObject().ActiveSelf()) {
    Show(PathNormal, true);
    normalLineOwner = building.Owner();
    NormalMat()->SetColor("_TintColor", color);
    // The start goes before the end, because the box is measured from it.
    SetNormalStartPos(start->WayPos());
    SetNormalEndPos(mid);
    SetOppositeEndPos(mid);
    building.AddWay(*end, *this);
  } else {
    Show(PathOpposite, true);
    oppositeLineOwner = building.Owner();
    OppositeMat()->SetColor("_TintColor", color);
    SetOppositeStartPos(end->WayPos());
    SetOppositeEndPos(mid);
    // The line already there keeps its start and is only shortened to the middle.
    SetNormalEndPos(mid);
    building.AddWay(*start, *this);
  }
  GameEvents::Report(GetScene(), {.name = "way_contested", .from = &building,
                                  .to = &building == start ? end : start, .owner = building.Owner()});
}

// Withdraws the line held by the owner of ownBuilding. If it is the only line the whole way goes;
// if both are held, the other one stays and grows back to full length. A repeated call after the
// destroy request does nothing, so the event and the removal from the building happen once.
void WayStandard::Destroy(Building& ownBuilding) {
  if (GetSceneObject().IsDestroyRequested()) return;
  GameEvents::Report(GetScene(), {.name = "way_removed", .from = &ownBuilding, .owner = ownBuilding.Owner()});
  Building* start = startBuilding.Get();
  Building* end = endBuilding.Get();
  if (!normalLineOwner || !oppositeLineOwner) {
    // A building files its way under the building at the far end: the end for the normal line, the
    // start for the opposite one. A way still being dragged has no end and was never filed, so
    // there is nothing to remove.
    Building* key = normalLineOwner ? end : start;
    if (key) ownBuilding.RemoveWay(*key);
    GetScene().Destroy(&GetSceneObject());
    return;
  }
  // The side is told by owner and not by building, so call this while ownBuilding still belongs to
  // whoever holds the line.
  if (oppositeLineOwner.Get() == ownBuilding.Owner()) {
    Show(PathOpposite, false);
    oppositeLineOwner = nullptr;
    // The remaining line reaches across again: from a middle at 5 it goes back to the end at 10,
    // and its trigger box with it.
    if (end) SetNormalEndPos(end->WayPos());
    if (start) ownBuilding.RemoveWay(*start);
  } else {
    Show(PathNormal, false);
    normalLineOwner = nullptr;
    if (start) SetOppositeEndPos(start->WayPos());
    if (end) ownBuilding.RemoveWay(*end);
  }
}

void WayStandard::BreakPlayer() {
  // Both sides are read before anything is removed, because Destroy clears the owners.
  const bool normal = IsHuman(normalLineOwner.Get()), opposite = IsHuman(oppositeLineOwner.Get());
  if (normal || opposite)
    GameEvents::Report(GetScene(), {.name = "way_cut", .from = startBuilding.Get(), .to = endBuilding.Get()});
  if (normal) {
    // The normal line belongs to the start building and the opposite one to the end building, so
    // each is withdrawn on behalf of its own. An enemy line on the same way is left standing.
    if (Building* start = startBuilding.Get()) Destroy(*start);
  }
  if (opposite) {
    if (Building* end = endBuilding.Get()) Destroy(*end);
  }
}

void WayStandard::OnTriggerEnterNormalLine(engine::Collider& other) {
  // Contacts with lines not held by the human are dropped here, so receivers hear only of ways
  // with a human line.
  if (IsHuman(normalLineOwner.Get())) ReportLineContact(other);
}

void WayStandard::OnTriggerEnterOppositeLine(engine::Collider& other) {
  if (IsHuman(oppositeLineOwner.Get())) ReportLineContact(other);
}

// The receiver is searched from the touching object upwards, so its collider may sit on a child;
// Wave is one such receiver.
void WayStandard::ReportLineContact(engine::Collider& other) {
  if (auto* receiver = other.GetSceneObject().GetComponentInParent<ITriggerEnterWay>(true)) {
    receiver->TriggerEnterWay(*this);
  }
}

}  // namespace game
