// Every shipped level fits a portrait phone: each building, its footprint and its height up to the
// label anchor, projects inside the screen and below the in-level window's top bar, with the authored
// camera as start-up fits it to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/buildings/House.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/LevelWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

// Half the footprint of a building around its position: the pressable box is 1.6 wide, the art may
// reach a little beyond it.
constexpr float kFootprint = 1.0f;

// How far a label's plate and level text reach above its anchor, in canvas units.
constexpr float kLabelAboveAnchor = 70.0f;

// The window canvas is authored for 1080 x 1920 and scaled to fit the screen.
float CanvasScale(int width, int height) { return std::min(width / 1080.0f, height / 1920.0f); }

// The lowest screen y (pixels from the bottom) of the in-level window's top bar: the widgets of its
// content other than the hint, which sits in the middle of the screen over the ground.
float TopBarBottom(engine::Scene& scene) {
  for (engine::Canvas* canvas : scene.FindComponents<engine::Canvas>()) canvas->Layout();
  game::LevelWind* wind = game::GameContext::Of(scene)->WindMgr->GetWind<game::LevelWind>();
  EXPECT_TRUE(wind && wind->ContentTF);
  float bottom = static_cast<float>(scene.GetPlatform()->ScreenHeight());
  if (!wind || !wind->ContentTF) return bottom;
  const engine::Transform* hint = wind->txtHint ? &wind->txtHint->GetTransform() : nullptr;
  for (const engine::Transform* child : wind->ContentTF->Children()) {
    if (child == hint) continue;
    auto* rect = child->GetSceneObject().GetComponent<engine::RectTransform>();
    if (!rect) continue;
    engine::Vec3 corners[4];
    rect->GetWorldCorners(corners);
    for (const auto& c : corners) bottom = std::min(bottom, c.y);
  }
  return bottom;
}

// The points that bound a building: its footprint corners on the ground and at its height, the top of
// its pressable box or its label anchor, whichever is higher.
std::vector<engine::Vec3> Extents(const game::Building& b) {
  const engine::Transform& t = b.GetTransform();
  float height = 0;
  if (const auto* box = b.GetSceneObject().GetComponent<engine::BoxCollider>())
    height = t.TransformPoint(box->Center() + engine::Vec3(0, box->Size().y * 0.5f, 0)).y;
  for (const char* anchor : {"UIPosition", "TowerHouse/UIPosition"})
    if (const engine::Transform* a = t.Find(anchor)) height = std::max(height, a->Position().y);
  EXPECT_GT(height, 1.0f) << b.GetSceneObject().Name();
  std::vector<engine::Vec3> points;
  const engine::Vec3 p = t.Position();
  for (float dx : {-kFootprint, kFootprint})
    for (float dz : {-kFootprint, kFootprint})
      for (float y : {0.0f, height}) points.push_back(engine::Vec3(p.x + dx, y, p.z + dz));
  return points;
}

TEST(LevelsOnScreen, EveryBuildingOfEveryLevelIsOnScreenAndBelowTheTopBar) {
  for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1080, 2400}}) {
    HeadlessGame game({.width = width, .height = height});
    ASSERT_TRUE(game.Boot());
    const engine::Camera* camera = engine::Camera::Main(game.Scene());
    ASSERT_TRUE(camera);
    const float barBottom = TopBarBottom(game.Scene());
    // The bar is at the top, and the screen keeps most of its height for the level.
    EXPECT_GT(barBottom, 0.8f * static_cast<float>(height));
    EXPECT_LT(barBottom, static_cast<float>(height));
    for (int n = 1; n <= game::Constant::MaxLevel; ++n) {
      game.Game().LevelSys->LoadLevel(n);
      game.Frames(2);
      const auto& buildings = game.Level().buildings();
      ASSERT_FALSE(buildings.empty()) << "level " << n;
      for (size_t i = 0; i < buildings.size(); ++i) {
        const game::Building* b = buildings[i].Get();
        ASSERT_TRUE(b);
        for (const engine::Vec3& world : Extents(*b)) {
          const engine::Vec3 s = camera->WorldToScreenPoint(world);
          const std::string where = std::to_string(width) + "x" + std::to_string(height) + " level " +
                                    std::to_string(n) + " building " + std::to_string(i);
          EXPECT_GT(s.z, 0.0f) << where;
          EXPECT_GE(s.x, 0.0f) << where;
          EXPECT_LE(s.x, static_cast<float>(width)) << where;
          EXPECT_GE(s.y, 0.0f) << where;
          EXPECT_LE(s.y, barBottom) << where << " (bar bottom " << barBottom << ")";
        }
        // The label's plate is drawn around its anchor and must not slide under the bar either.
        for (const char* anchor : {"UIPosition", "TowerHouse/UIPosition"})
          if (const engine::Transform* a = b->GetTransform().Find(anchor)) {
            const engine::Vec3 s = camera->WorldToScreenPoint(a->Position());
            EXPECT_LE(s.y + kLabelAboveAnchor * CanvasScale(width, height), barBottom)
                << width << "x" << height << " level " << n << " building " << i << " label";
          }
      }
    }
  }
}

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where a building's label is drawn when the building stands at a stage: the screen box of the
// label's visible parts (plate, caption, emblem, dots, icon), laid out by the real label template.
Box LabelBox(game::HouseUI& label, const game::Building& b, int stage, engine::Scene& scene) {
  const engine::Transform* anchor = b.GetTransform().Find("UIPosition");
  if (!anchor) anchor = b.GetTransform().Find("TowerHouse/UIPosition");
  EXPECT_TRUE(anchor && b.GetBuildingConfig()) << b.GetSceneObject().Name();
  if (!anchor || !b.GetBuildingConfig()) return {};
  label.Init(b.GetBuildingConfig()->houseUIType);
  // A building may lay as many ways as its stage, a tower none: the dot row grows with the stage.
  label.SetWayNum(b.BuildingsType() == game::BuildingsType::Tower ? 0 : stage);
  label.FollowPos(anchor->Position() + b.GetBuildingConfig()->uIPosStep * static_cast<float>(stage - 1));
  for (engine::Canvas* canvas : scene.FindComponents<engine::Canvas>()) canvas->Layout();
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const engine::Transform* part : label.GetTransform().Children()) {
    if (!part->GetSceneObject().ActiveSelf()) continue;
    std::vector<const engine::Transform*> rects = {part};
    if (&part->GetSceneObject() == &label.WayDots->GetSceneObject()) {
      rects.clear();  // the row's own rect is only their frame: the dots are what is drawn
      for (const engine::Transform* dot : part->Children()) rects.push_back(dot);
    }
    for (const engine::Transform* t : rects) {
      engine::Vec3 c[4];
      engine::RectOf(t->GetSceneObject())->GetWorldCorners(c);
      for (const auto& p : c) box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    }
  }
  return box;
}

// Labels stay readable in every level at both phone aspects: whatever stage each building has grown
// to, no label covers another's and none slides under the top bar.
TEST(LevelsOnScreen, LabelsNeverCoverEachOtherOrTheTopBar) {
  for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1080, 2400}}) {
    HeadlessGame game({.width = width, .height = height});
    ASSERT_TRUE(game.Boot());
    const float barBottom = TopBarBottom(game.Scene());
    auto* overlay = game.Game().WindMgr->GetWind<game::DynamicWind>();
    ASSERT_TRUE(overlay);
    game::HouseUI* label = overlay->AddHouseUI();
    ASSERT_TRUE(label && label->WayDots);
    for (int n = 1; n <= game::Constant::MaxLevel; ++n) {
      game.Game().LevelSys->LoadLevel(n);
      game.Frames(2);
      const auto& buildings = game.Level().buildings();
      std::vector<std::array<Box, 3>> boxes;
      for (const auto& ref : buildings) {
        ASSERT_TRUE(ref);
        boxes.push_back({});
        for (int stage = 1; stage <= 3; ++stage) boxes.back()[stage - 1] = LabelBox(*label, *ref, stage, game.Scene());
      }
      const std::string where = std::to_string(width) + "x" + std::to_string(height) + " level " + std::to_string(n);
      for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_LE(boxes[i][2].y1, barBottom) << where << " building " << i << " label at stage 3 under the top bar";
        EXPECT_GE(boxes[i][0].x0, 0.0f) << where << " building " << i;
        EXPECT_LE(boxes[i][0].x1, static_cast<float>(width)) << where << " building " << i;
        for (size_t j = i + 1; j < boxes.size(); ++j)
          for (int si = 0; si < 3; ++si)
            for (int sj = 0; sj < 3; ++sj)
              EXPECT_FALSE(boxes[i][si].Overlaps(boxes[j][sj]))
                  << where << ": labels of buildings " << i << " (stage " << si + 1 << ") and " << j << " (stage "
                  << sj + 1 << ") overlap";
      }
    }
  }
}

// A finger on a building's foot reaches that building, not one standing in front of it, and no
// house sends its warriors out from inside another building (they would stop there at once).
TEST(LevelsOnScreen, EveryBuildingCanBeTouchedAndEveryHouseSpawnsInTheOpen) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  const engine::Camera* camera = engine::Camera::Main(game.Scene());
  auto* physics = game.Scene().GetSystem<engine::PhysicsWorld>();
  ASSERT_TRUE(camera && physics);
  for (int n = 1; n <= game::Constant::MaxLevel; ++n) {
    game.Game().LevelSys->LoadLevel(n);
    game.Frames(2);
    const auto& buildings = game.Level().buildings();
    for (size_t i = 0; i < buildings.size(); ++i) {
      const game::Building* b = buildings[i].Get();
      ASSERT_TRUE(b);
      const std::string where = "level " + std::to_string(n) + " building " + std::to_string(i);
      const engine::Vec3 s = camera->WorldToScreenPoint(b->WayPos());
      engine::RaycastHit hit;
      ASSERT_TRUE(physics->Raycast(camera->ScreenPointToRay(engine::Vec2(s.x, s.y)), hit, 1000.0f,
                                   physics->Mask({"Building"})))
          << where;
      EXPECT_EQ(hit.object ? hit.object->GetComponentInParent<game::Building>(true) : nullptr, b) << where;
      if (!dynamic_cast<const game::House*>(b)) continue;
      for (size_t j = 0; j < buildings.size(); ++j) {
        const game::Building* other = buildings[j].Get();
        if (j == i || !other) continue;
        const engine::Vec3 d = glm::abs(b->SpawnPos() - other->GetTransform().Position());
        EXPECT_FALSE(d.x < 1.0f && d.z < 1.0f) << where << " spawns inside building " << j;
      }
    }
  }
}

}  // namespace
