// Multisampling is asked for and done without when the context refuses it: the window opens either
// way and the game draws into it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "WindowedGame.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"

namespace {

using testutil::WindowedGame;

struct MsaaCase {
  const char* name;
  int asked;
  bool onSoftware;
  int expected;
};
// The case by its name in test names and failure messages, not as raw bytes.
void PrintTo(const MsaaCase& c, std::ostream* os) { *os << c.name; }

class MsaaFallback : public ::testing::TestWithParam<MsaaCase> {};

TEST_P(MsaaFallback, TheWindowOpensAndTheGameDraws) {
  const MsaaCase& c = GetParam();
  WindowedGame game({.width = 270, .height = 480, .msaaSamples = c.asked, .msaaOnSoftware = c.onSoftware}, "Msaa");
  ASSERT_TRUE(game.Booted()) << game.Error();
  EXPECT_EQ(game.platform.MsaaSamples(), c.expected);
  game.Start(1);
  const engine::Texture frame = game.Frame();
  // Grass at the bottom corner, the player's blue roof over the first house.
  auto grass = [](const uint8_t* p) { return p[1] > p[0] + 15 && p[1] > p[2] + 15; };
  const engine::Vec4 blue = game.Level().buildings()[0].Get()->PlayerMaterialsData()->wayColor;
  EXPECT_TRUE(WindowedGame::Passes(frame, {2, 2}, grass));
  const engine::Vec2 roof = game.Screen(game.Level().buildings()[0].Get()->GetTransform().Position() + engine::Vec3(0, 1, 0));
  EXPECT_GE(WindowedGame::InBox(frame, roof, 6, WindowedGame::Near(blue, 70)), 20) << "blue roof pixels";
}

// 64 samples: more than any context offers, so the driver itself refuses them. The software
// rasteriser of the test machines offers 4 but is refused them unless they are asked for anyway.
INSTANTIATE_TEST_SUITE_P(Contexts, MsaaFallback,
                         ::testing::Values(MsaaCase{"RefusedByTheDriver", 64, true, 0},
                                           MsaaCase{"RefusedOnSoftware", 4, false, 0},
                                           MsaaCase{"AskedOnSoftware", 4, true, 4}),
                         [](const ::testing::TestParamInfo<MsaaCase>& p) { return std::string(p.param.name); });

}  // namespace
