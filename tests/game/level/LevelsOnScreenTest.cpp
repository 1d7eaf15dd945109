// Every shipped level fits a portrait phone: each building, its footprint and its height up to the
// label anchor, projects inside the screen and below the in-level window's top bar, with the authored
// camera as start-up fits it to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/BootedGame.h"
#include "game/buildings/Building.h"
#include "game/buildings/House.h"
#include "game/shell/PathDefine.h"
#include "game/ui/LevelWind.h"
#include "game/ui/WindMgr.h"

namespace {

using testutil::BootedGame;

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
  game::LevelWind* wind = game::GameRoot::WindMgr->GetWind<game::LevelWind>();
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
    BootedGame game(width, height);
    ASSERT_TRUE(game.Boot());
    const engine::Camera* camera = engine::Camera::Main(game.Scene());
    ASSERT_TRUE(camera);
    const float barBottom = TopBarBottom(game.Scene());
    // The bar is at the top, and the screen keeps most of its height for the level.
    EXPECT_GT(barBottom, 0.8f * static_cast<float>(height));
    EXPECT_LT(barBottom, static_cast<float>(height));
    for (int n = 1; n <= game::Constant::MaxLevel; ++n) {
      game::GameRoot::LevelSys->LoadLevel(n);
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

// A finger on a building's foot reaches that building, not one standing in front of it, and no
// house sends its warriors out from inside another building (they would stop there at once).
TEST(LevelsOnScreen, EveryBuildingCanBeTouchedAndEveryHouseSpawnsInTheOpen) {
  BootedGame game(1080, 1920);
  ASSERT_TRUE(game.Boot());
  const engine::Camera* camera = engine::Camera::Main(game.Scene());
  auto* physics = game.Scene().GetSystem<engine::PhysicsWorld>();
  ASSERT_TRUE(camera && physics);
  for (int n = 1; n <= game::Constant::MaxLevel; ++n) {
    game::GameRoot::LevelSys->LoadLevel(n);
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
