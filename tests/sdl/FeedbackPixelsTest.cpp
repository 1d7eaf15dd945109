// The feedback effects as the player sees them: the game drawn by the real renderer on SDL's offscreen
// driver, pixels read back around the places where a capture burst, a refused-way mark, hit sparks and
// bullets belong.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "WindowedGame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/buildings/Bullet.h"
#include "game/players/PlayerController.h"
#include "game/shell/FeedbackFX.h"
#include "game/ways/WayStandard.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using testutil::WindowedGame;

class FeedbackPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.Booted()) << game.Error(); }
  game::Building& BuildingAt(int index) { return *game.Level().buildings()[static_cast<size_t>(index)].Get(); }

  // The window at a phone's pixel size, so counts of pixels are what a phone shows.
  WindowedGame game{{.width = 1080, .height = 1920, .msaaSamples = 0}, "FeedbackPixels"};
};

TEST_F(FeedbackPixelsTest, CaptureBurstSpreadsInTheNewOwnersColourAroundTheBuilding) {
  game.Start(1);
  game::Building& human = BuildingAt(0);
  game::Building& taken = BuildingAt(2);
  ASSERT_TRUE(human.Owner() && taken.Owner() != human.Owner());
  // Near the owner's colour, and not the grass nor the building's own body (which stays inside r < 1).
  const auto ownerColour = WindowedGame::Near(human.PlayerMaterialsData()->wayColor, 60);
  const Vec3 at = taken.GetTransform().Position();
  const int before = game.OnCircle(game.Frame(), at, 2.1f, ownerColour);
  taken.Damage(taken.Level(), human.Owner());
  taken.Damage(1, human.Owner());
  ASSERT_EQ(taken.Owner(), human.Owner());
  game.Frames(48);  // 0.8 s: the ring has spread to its full size and not yet gone
  const int after = game.OnCircle(game.Frame(), at, 2.1f, ownerColour);
  EXPECT_LE(before, 2);
  EXPECT_GE(after, 16) << "of 24 points on the ring";
  game.Frames(30);  // past its lifetime: gone
  EXPECT_LE(game.OnCircle(game.Frame(), at, 2.1f, ownerColour), 2);
}

// Both sides lay the way between their buildings: each half, from its building up to the meeting point
// in the middle, is drawn in its own side's colour, and not in the other's.
TEST_F(FeedbackPixelsTest, EachHalfOfAContestedWayIsInItsSidesColour) {
  game.Start(1);
  game::Building& human = BuildingAt(0);
  game::Building& enemy = BuildingAt(2);
  ASSERT_TRUE(human.Owner() && enemy.Owner() && enemy.Owner() != human.Owner());
  human.CreateWay(enemy);
  enemy.CreateWay(human);
  game.Frames(3);
  ASSERT_EQ(human.GetWayMap().size(), 1u);
  const game::WayStandard* way = human.GetWayMap().begin()->second.Get();
  ASSERT_TRUE(way && way->OppositeLineOwner() == enemy.Owner()) << "the way is contested";
  const engine::Texture frame = game.Frame();
  engine::WritePng(frame, "contested_way.png");
  const auto blue = WindowedGame::Near(human.PlayerMaterialsData()->wayColor, 60);
  const auto red = WindowedGame::Near(enemy.PlayerMaterialsData()->wayColor, 60);
  const Vec2 a = game.Screen(human.WayPos()), b = game.Screen(enemy.WayPos());
  // Points along each half, clear of the buildings at the ends and of the meeting point itself.
  for (const float t : {0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f}) {
    const Vec2 p = a + (b - a) * t;
    const int own = WindowedGame::InBox(frame, p, 12, t < 0.5f ? blue : red);
    const int other = WindowedGame::InBox(frame, p, 12, t < 0.5f ? red : blue);
    EXPECT_GE(own, 60) << "at " << t << " of the way, in the colour of the side whose half it is";
    EXPECT_EQ(other, 0) << "at " << t << " of the way, none of the other side's colour";
  }
}

TEST_F(FeedbackPixelsTest, RefusedMarkAppearsWhereAFullBuildingWasPressed) {
  game.Start(1);
  game::Building& house = BuildingAt(0);
  // Take every way slot, so a press on the house can start no way.
  for (size_t j = 1; house.RemainWayNum() > 0 && j < game.Level().buildings().size(); ++j)
    if (game::Building* other = game.Level().buildings()[j].Get()) house.CreateWay(*other);
  ASSERT_EQ(house.RemainWayNum(), 0);
  game.Frames(2);
  auto markRed = [](const uint8_t* p) { return p[0] > 170 && p[1] < 90 && p[2] < 90; };
  const Vec3 wayPos = house.WayPos();
  const Vec2 mark = game.Screen(game::FeedbackFX::InFrontOf(game.Scene(), wayPos));
  const int h = game.platform.ScreenHeight() / 40;
  const int before = WindowedGame::InBox(game.Frame(), mark, h, markRed);
  const Vec2 press = game.Screen(wayPos);
  game.Mouse(SDL_MOUSEMOTION, press);
  game.Mouse(SDL_MOUSEBUTTONDOWN, press);
  game.Frames(12);
  game.Mouse(SDL_MOUSEBUTTONUP, press);
  game.Frames(1);
  const int after = WindowedGame::InBox(game.Frame(), mark, h, markRed);
  EXPECT_LE(before, 2);
  EXPECT_GE(after, 20 * 4) << "red cross pixels around the pressed house's way point";
}

TEST_F(FeedbackPixelsTest, SparksFlyWhereAWarriorHitsABuilding) {
  game.Start(1);
  game::Building& house = BuildingAt(0);
  game::Building& enemy = BuildingAt(2);
  ASSERT_NE(house.Owner(), enemy.Owner());
  // Pale yellow: neither the grass, the walls, the roofs nor the yellow flowers of the field, which are
  // a few pixels each.
  auto spark = [](const uint8_t* p) { return p[0] > 200 && p[1] > 170 && p[2] > 60 && p[2] < 200 && p[0] - p[2] > 60; };
  // The warriors come from the house: the side of the enemy house facing it, where it faces the camera too.
  const Vec3 enemyAt = enemy.GetTransform().Position();
  const Vec3 towardsHouse = glm::normalize(house.GetTransform().Position() - enemyAt);
  const Vec2 front = game.Screen(enemyAt + towardsHouse);
  const int h = game.platform.ScreenHeight() / 40;
  const int before = WindowedGame::InBox(game.Frame(), front, h, spark);
  house.CreateWay(enemy);
  // The enemy house also grows by its own production: a hit is a frame that lowers its level.
  bool hit = false;
  for (int frames = 0; !hit && frames < 60 * 20; ++frames) {
    const int level = enemy.Level();
    game.Frames(1);
    hit = enemy.Level() < level;
  }
  ASSERT_TRUE(hit) << "no warrior reached the enemy house";
  game.Frames(6);  // the sparks fly apart
  const engine::Texture frame = game.Frame();
  game.renderer.Screenshot("feedback_sparks.png", frame.Width(), frame.Height());
  EXPECT_LE(before, 2);
  EXPECT_GE(WindowedGame::InBox(frame, front, h, spark), 60) << "spark pixels in front of the struck house";
}

TEST_F(FeedbackPixelsTest, BulletsAndTheirTrailsShowAtPhoneSize) {
  game.Start(4);
  game::Building& tower = BuildingAt(8);  // the yellow tower: the green houses are in its range at the start
  auto findBullet = [&]() -> game::Bullet* {
    std::vector<game::Bullet*> bullets;
    game.Level().LevelTF.Get()->GetSceneObject().GetComponentsInChildren(bullets);
    for (game::Bullet* b : bullets)
      if (b->GetBuilding() == &tower) return b;
    return nullptr;
  };
  for (int frames = 0; !findBullet() && frames < 60 * 5; ++frames) game.Frames(1);
  game::Bullet* bullet = findBullet();
  ASSERT_TRUE(bullet) << "the yellow tower shot nothing";
  const Vec3 from = bullet->GetTransform().Position();
  game.Frames(8);
  bullet = findBullet();
  ASSERT_TRUE(bullet) << "the bullet landed before it could be seen";
  const engine::Texture frame = game.Frame();
  game.renderer.Screenshot("feedback_bullet.png", frame.Width(), frame.Height());
  const Vec2 a = game.Screen(from), b = game.Screen(bullet->GetTransform().Position());
  const auto bulletColour = WindowedGame::Near(tower.PlayerMaterialsData()->wayColor, 60);
  // Points along the flown path, clear of the tower's own coloured parts near its start, that have the bullet's colour
  // within two pixels.
  auto trailPoints = [&](const engine::Texture& f) {
    int n = 0;
    for (int k = 4; k < 10; ++k) n += WindowedGame::InBox(f, a + (b - a) * (static_cast<float>(k) / 10.0f), 2, bulletColour) > 0;
    return n;
  };
  // At a phone's 1080 x 1920 a millimetre is about 16 pixels: the ball covers more than a disc of that
  // size, and the trail runs unbroken along most of the path.
  EXPECT_GE(WindowedGame::InBox(frame, b, 20, bulletColour), 200) << "bullet-coloured pixels around the bullet";
  EXPECT_GE(trailPoints(frame), 5) << "of 6 points along the path";
  while (findBullet()) game.Frames(1);
  game.Frames(30);  // the trail has faded, the next shot is not yet due
  EXPECT_EQ(trailPoints(game.Frame()), 0) << "the path is clear again";
}

}  // namespace
