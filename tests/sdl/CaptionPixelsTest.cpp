// Building captions as a phone shows them over level 4 in play: drawn in a key colour no part of the
// level uses, the widest captions leave no pixel outside their plates, at rest or at the top of a pop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowedGame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/ui/HouseUI.h"

namespace {

using testutil::WindowedGame;

// The key: strong red and blue with little green, which neither the grass nor any side's colour has.
bool Key(const uint8_t* p) { return p[0] > 120 && p[2] > 120 && p[1] * 2 < std::min(p[0], p[2]); }

struct PixelBox {
  int x0, y0, x1, y1;  // frame rows from the top, inclusive
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The plate's pixels, one more on each side for the pixels its edge partly covers.
PixelBox PlateBox(game::HouseUI& label, int frameHeight) {
  engine::Vec3 c[4];
  engine::RectOf(label.Plate->Find("Back")->GetSceneObject())->GetWorldCorners(c);
  const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
  const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
  return {static_cast<int>(x0) - 1, frameHeight - 1 - static_cast<int>(y1) - 1, static_cast<int>(x1) + 1,
          frameHeight - static_cast<int>(y0) + 1};
}

struct Count {
  int inside = 0, outside = 0;
};

Count KeyPixels(const engine::Texture& frame, const std::vector<PixelBox>& plates) {
  Count n;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      if (!Key(frame.PixelAt(x, y))) continue;
      const bool in = std::any_of(plates.begin(), plates.end(), [&](const PixelBox& b) { return b.Holds(x, y); });
      ++(in ? n.inside : n.outside);
    }
  return n;
}

TEST(CaptionPixels, TheWidestCaptionsStayOnTheirPlatesAtRestAndAtThePopsTop) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{540, 960}, Size{1080, 1920}}) {
    const std::string where = std::to_string(size.width) + " x " + std::to_string(size.height);
    // Saved at level 4, so that no first-level hint covers a label.
    WindowedGame game({.width = size.width, .height = size.height, .msaaSamples = 0}, "CaptionPixels", true,
                      R"({"CurrentLevelNum":4})");
    ASSERT_TRUE(game.Booted()) << game.Error();
    if (!game.ui.HasFont()) GTEST_SKIP() << "no DejaVu Sans: the labels are drawn without texts";
    game.Start(4);
    game.Frames(120);  // warriors on the ways, towers firing
    std::vector<game::HouseUI*> labels;
    for (const auto& b : game.Level().buildings())
      if (game::HouseUI* label = game.Label(*b)) labels.push_back(label);
    ASSERT_GE(labels.size(), 8u);
    auto& tweens = *game.Scene().GetSystem<engine::TweenRunner>();
    // Drawn without advancing the game, so nothing but the labels changes from here on.
    const auto draw = [&] {
      game.app->RunFrame(0);
      return game.Frame();
    };
    ASSERT_EQ(KeyPixels(draw(), {}).outside, 0) << "the level itself shows the key colour on " << where;
    for (game::HouseUI* label : labels) {
      label->txtLevel->SetColor(engine::Color(1, 0, 1, 1));
      label->txtLevel->SetOutline(engine::Color(0.8f, 0, 0.8f, 1), label->txtLevel->OutlineWidth());
      // The plate's corner marks are drawn over it and would hide what overruns there.
      label->Iron->GetSceneObject().SetActive(false);
      label->Emblem->GetSceneObject().SetActive(false);
    }
    for (const std::string shown : {"Max", "8888", "0000"}) {
      for (game::HouseUI* label : labels) label->SetLevelText(shown);
      tweens.Step(game::HouseUI::kPopHalfSeconds);
      ASSERT_NEAR(labels[0]->txtLevel->GetTransform().LocalScale().x, game::HouseUI::kPopScale, 1e-3f);
      for (const bool atTop : {true, false}) {
        const engine::Texture frame = draw();
        if (atTop && shown == "Max") game.renderer.Screenshot("caption_pixels_" + where.substr(0, where.find(' ')) + ".png",
                                                               frame.Width(), frame.Height());
        std::vector<PixelBox> plates;
        for (game::HouseUI* label : labels) plates.push_back(PlateBox(*label, frame.Height()));
        const Count n = KeyPixels(frame, plates);
        const char* phase = atTop ? "at the top of the pop" : "at rest";
        EXPECT_EQ(n.outside, 0) << "\"" << shown << "\" " << phase << " on " << where;
        // Every caption is there to be read: some ink per label.
        EXPECT_GT(n.inside, static_cast<int>(labels.size()) * size.width / 20) << "\"" << shown << "\" " << phase;
        tweens.Step(2 * game::HouseUI::kPopHalfSeconds);
      }
      ASSERT_FLOAT_EQ(labels[0]->txtLevel->GetTransform().LocalScale().x, 1.0f);
    }
  }
}

}  // namespace
