// The coach in the drawn window: on a device's first run the hand shows the first drag on level 1 and,
// once the player has laid that way by mouse, the first card; on the second run (the same data folder)
// neither shows. On every level and screen shape each card stands clear of the buildings and buttons.
// The frames are kept beside the test results.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ScreenShapes.h"
#include "WindowedGame.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/players/PlayerController.h"
#include "game/shell/PathDefine.h"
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

bool White(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool DarkPanel(const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 90; }

TEST(CoachWindow, HandAndFirstCardOnTheFirstRunNeverOnTheSecond) {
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
      const engine::Transform* hand = coach.HandView();
      const engine::Transform* finger = hand ? hand->Find("Finger") : nullptr;
      ASSERT_TRUE(finger);
      // A white glove filling much of its picture, not a dot.
      const testutil::Box glove = testutil::BoxOf(finger->GetSceneObject());
      const Vec2 middle((glove.x0 + glove.x1) / 2, (glove.y0 + glove.y1) / 2);
      const int half = static_cast<int>((glove.x1 - glove.x0) / 2);
      EXPECT_GE(WindowedGame::InBox(atStart, middle, half, White), (half * half) * 4 / 5) << "the hand is drawn";
      // It moves along the drag: further on a quarter of a cycle later.
      const Vec2 before(hand->Position());
      game.Frames(20);
      EXPECT_GT(glm::length(Vec2(hand->Position()) - before), 20.0f) << "the hand moves";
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
      const engine::Transform* cardTf = coach.CardView();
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

// Every card the coach shows in the first 20 s of each level (a way laid by the player's first house to
// its nearest building, as in play), on phones, a tablet and a sideways screen: its panel covers no
// building as drawn and no button.
struct Shape {
  const char* name;
  int width, height;
};

class CoachCards : public testing::TestWithParam<Shape> {};

TEST_P(CoachCards, StandClearOfBuildingsAndButtons) {
  const Shape shape = GetParam();
  const std::filesystem::path dir = std::filesystem::path("screens") / "coach";
  std::filesystem::create_directories(dir);
  {
    for (int level = 1; level <= game::Constant::MaxLevel; ++level) {
      const std::string where = std::string("level ") + std::to_string(level) + " at " + shape.name;
      WindowedGame game({.width = shape.width, .height = shape.height}, std::string("CoachCards") + shape.name, true,
                        WindowedGame::SaveAt(level));
      ASSERT_TRUE(game.Booted()) << game.Error();
      game.PressStart();
      game::Coach& coach = CoachOf(game);
      game::Building* from = nullptr;
      for (const auto& b : game.Level().buildings())
        if (!from && b->Owner() && b->Owner()->PlayerType() == game::PlayerType::Player) from = b.Get();
      ASSERT_TRUE(from) << where;
      std::set<std::string> judged;
      game.drawing = false;
      for (int frame = 0; frame < 60 * 20; ++frame) {
        if (frame == 60) {
          game::Building* to = nullptr;
          for (const auto& b : game.Level().buildings())
            if (b.Get() != from && (!to || glm::length(b->WayPos() - from->WayPos()) < glm::length(to->WayPos() - from->WayPos())))
              to = b.Get();
          from->CreateWay(*to);
        }
        game.Frames(1);
        if (!coach.IsCardShown() || judged.count(coach.Shown())) continue;
        judged.insert(coach.Shown());
        const engine::Transform* cardTf = coach.CardView();
        ASSERT_TRUE(cardTf);
        const testutil::Box card = testutil::BoxOf(cardTf->GetSceneObject());
        const std::string what = where + ", card \"" + coach.Shown() + "\" " + card.Str();
        EXPECT_GE(card.x0, 0) << what;
        EXPECT_GE(card.y0, 0) << what;
        EXPECT_LE(card.x1, shape.width) << what;
        EXPECT_LE(card.y1, shape.height) << what;
        for (const auto& b : game.Level().buildings()) {
          bool covers = false;
          for (const testutil::Polygon& part : testutil::DrawnBuilding(game, *b).parts) covers = covers || testutil::Overlaps(card, part);
          EXPECT_FALSE(covers) << what << " covers a building at " << testutil::DrawnBuilding(game, *b).box.Str();
        }
        for (const engine::Button* button : game.Scene().FindComponents<engine::Button>()) {
          if (&button->GetSceneObject() == &cardTf->GetSceneObject()) continue;
          EXPECT_FALSE(card.Overlaps(testutil::BoxOf(button->GetSceneObject())))
              << what << " covers the button " << button->GetSceneObject().Name();
        }
        game.drawing = true;
        game.Frames(1);
        game.drawing = false;
        engine::WritePng(game.Frame(), (dir / ("level" + std::to_string(level) + "_" + shape.name + "_" + coach.Shown() + ".png")).string());
      }
      EXPECT_FALSE(judged.empty()) << where << ": no card shown on a first run";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CoachCards,
                         testing::Values(Shape{"9x16", 540, 960}, Shape{"9x20", 432, 960}, Shape{"3x4", 720, 960},
                                         Shape{"16x9", 960, 540}),
                         [](const testing::TestParamInfo<Shape>& p) { return std::string("s") + p.param.name; });

}  // namespace
