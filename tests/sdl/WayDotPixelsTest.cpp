// A building's way dots as a phone shows them, over the scene: a free way is a bright filled dot, a
// laid one a dark socket with a light rim, half transparent.
#include <gtest/gtest.h>

#include <cmath>

#include "WindowedGame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/ui/HouseUI.h"

namespace {

using engine::Vec2;
using testutil::WindowedGame;

int Luma(const uint8_t* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }

struct Dot {
  Vec2 centre;
  float radius;  // pixels
};

// The shown dots of a label, in row order, where they are on the screen.
std::vector<Dot> ShownDots(game::HouseUI& label) {
  std::vector<Dot> dots;
  for (engine::Transform* t : label.WayDots->Children()) {
    if (!t->GetSceneObject().ActiveInHierarchy()) continue;
    engine::Vec3 c[4];
    engine::RectOf(t->GetSceneObject())->GetWorldCorners(c);
    dots.push_back({Vec2((c[0] + c[2]) * 0.5f), std::abs(c[2].x - c[0].x) * 0.5f});
  }
  return dots;
}

TEST(WayDotPixels, FreeDotsAreFilledAndUsedOnesHollowAtPhoneSize) {
  WindowedGame game({.width = 1080, .height = 1920, .msaaSamples = 0}, "WayDots", true);
  ASSERT_TRUE(game.Booted()) << game.Error();
  if (!game.ui.HasFont()) GTEST_SKIP() << "no DejaVu Sans: the labels are drawn without texts";
  game.Start(1);
  game::Building& house = *game.Level().buildings()[0].Get();
  ASSERT_GE(house.RemainWayNum(), 2);
  house.CreateWay(*game.Level().buildings()[2].Get());
  game.Frames(2);
  game::HouseUI* label = game.Label(house);
  ASSERT_TRUE(label);
  const std::vector<Dot> dots = ShownDots(*label);
  ASSERT_EQ(static_cast<int>(dots.size()), house.GetWayNum());
  const engine::Texture frame = game.Frame();
  game.renderer.Screenshot("way_dots.png", frame.Width(), frame.Height());
  // The label pictures are small enough to share the interface's one texture with the texts: the
  // whole interface of play is one draw call, however many labels there are.
  EXPECT_EQ(game.ui.DrawCalls(), 1);
  // The row lies on the label's dark plate: a free dot is a bright disc on it, a used one a bright
  // ring around a dark middle.
  const Dot& last = dots.back();
  constexpr int kDark = 110, kRimLight = 160;
  // At 1080 x 1920 a millimetre of a phone's screen is about 16 pixels: a dot is more than two across.
  EXPECT_GE(2 * last.radius, 32) << "dot diameter in pixels";
  auto centreLuma = [&](const Dot& d) {
    int sum = 0, n = 0;
    WindowedGame::InBox(frame, d.centre, 2, [&](const uint8_t* p) { sum += Luma(p); ++n; return true; });
    return sum / std::max(n, 1);
  };
  // Light rim pixels: eight points around the used socket at the rim's radius.
  auto rimLight = [&](const Dot& d) {
    int n = 0;
    for (int k = 0; k < 8; ++k) {
      const float a = 0.785398f * static_cast<float>(k);
      n += WindowedGame::Passes(frame, d.centre + 0.52f * d.radius * Vec2(std::cos(a), std::sin(a)),
                                [&](const uint8_t* p) { return Luma(p) > kRimLight; });
    }
    return n;
  };
  const int used = house.GetWayNum() - house.RemainWayNum();
  for (size_t i = 0; i < dots.size(); ++i) {
    const bool isUsed = static_cast<int>(dots.size() - i) <= used;
    if (isUsed) {
      EXPECT_LT(centreLuma(dots[i]), kDark) << "dot " << i << ": a used dot's middle is dark";
      EXPECT_GE(rimLight(dots[i]), 6) << "dot " << i << ": of 8 points on the used dot's rim";
    } else {
      EXPECT_GT(centreLuma(dots[i]), 200) << "dot " << i << ": a free dot is bright white";
    }
  }
}

}  // namespace
