// The coach in the drawn window: on a device's first run the fingertip shows the first drag on level 1
// and, once the player has laid that way by mouse, the first card; on the second run (the same data
// folder) neither shows. The frames are kept beside the test results.
#include <gtest/gtest.h>

#include "WindowedGame.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/ui/Coach.h"

namespace {

using engine::Vec2;
using testutil::WindowedGame;

game::Coach& CoachOf(WindowedGame& game) {
  auto coaches = game.Scene().FindComponents<game::Coach>(true);
  EXPECT_EQ(coaches.size(), 1u);
  return *coaches.front();
}

Vec2 ScreenCentre(const engine::Transform& t) {
  engine::Vec3 c[4];
  engine::RectOf(t.GetSceneObject())->GetWorldCorners(c);
  return Vec2((c[0] + c[2]) * 0.5f);
}

// Lays the player's first way on level 1 (house 0 to building 2) through SDL mouse events.
void DragFirstWay(WindowedGame& game) {
  const Vec2 from = game.Screen(game.Level().buildings()[0]->WayPos());
  const Vec2 to = game.Screen(game.Level().buildings()[2]->WayPos());
  game.Mouse(SDL_MOUSEMOTION, from);
  game.Mouse(SDL_MOUSEBUTTONDOWN, from);
  game.Frames(2);
  for (int k = 1; k <= 10; ++k) {
    game.Mouse(SDL_MOUSEMOTION, from + (to - from) * (static_cast<float>(k) / 10));
    game.Frames(1);
  }
  game.Mouse(SDL_MOUSEBUTTONUP, to);
  game.Frames(2);
}

bool Bright(const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool DarkPanel(const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 90; }

TEST(CoachWindow, FingertipAndFirstCardOnTheFirstRunNeverOnTheSecond) {
  for (const bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun ? "first run" : "second run");
    WindowedGame game({.width = 540, .height = 960}, "Coach", true, "", !firstRun);
    game.keepFolderAfter = firstRun;
    ASSERT_TRUE(game.Booted()) << game.Error();
    if (!game.ui.HasFont()) GTEST_SKIP() << "no DejaVu Sans: the card's text is not drawn";
    game.PressStart();
    game.Frames(30);
    game::Coach& coach = CoachOf(game);
    EXPECT_EQ(coach.IsHandShown(), firstRun);
    EXPECT_FALSE(coach.IsCardShown());
    const engine::Texture atStart = game.Frame();
    engine::WritePng(atStart, std::string("coach_") + (firstRun ? "first" : "second") + "_start.png");
    if (firstRun) {
      auto views = game.Scene().FindComponents<game::Coach>(true);
      const engine::Transform* hand = views.front()->GetTransform().Find("CoachView/Hand");
      ASSERT_TRUE(hand);
      EXPECT_GE(WindowedGame::InBox(atStart, ScreenCentre(*hand), 8, Bright), 60) << "the fingertip is drawn";
    }

    DragFirstWay(game);
    ASSERT_EQ(game.Level().buildings()[0]->GetWayMap().size(), 1u) << "the way was laid with the coach showing";
    game.Frames(2);
    EXPECT_FALSE(coach.IsHandShown()) << "the fingertip goes once the way is laid";
    if (firstRun) {
      EXPECT_TRUE(coach.IsCardShown());
      EXPECT_EQ(coach.Shown(), "strength");
    }
    const engine::Texture afterWay = game.Frame();
    engine::WritePng(afterWay, std::string("coach_") + (firstRun ? "first" : "second") + "_card.png");
    if (firstRun) {
      const engine::Transform* cardTf = coach.GetTransform().Find("CoachView/Card");
      ASSERT_TRUE(cardTf);
      const Vec2 corner = ScreenCentre(*cardTf) + Vec2(-200, 0);
      EXPECT_GE(WindowedGame::InBox(afterWay, corner, 6, DarkPanel), 100) << "the card's panel is drawn";
      // One tap on the card closes it.
      const Vec2 tap = ScreenCentre(*cardTf);
      game.Mouse(SDL_MOUSEMOTION, tap);
      game.Mouse(SDL_MOUSEBUTTONDOWN, tap);
      game.Frames(1);
      game.Mouse(SDL_MOUSEBUTTONUP, tap);
      game.Frames(1);
      game.Frames(1);
      EXPECT_FALSE(coach.IsCardShown()) << "a tap closes the card";
    }
    // The first card never comes back, however long the match.
    for (int s = 0; s < 20 && coach.Shown() != "strength"; ++s) game.Frames(30);
    EXPECT_NE(coach.Shown(), "strength");
  }
}

}  // namespace
