// A building label's caption laid out as the interface pass lays it out (the shared text layout, the
// game's font's glyph metrics, the outline on every side) stays inside the label's plate for every
// caption a building can show, at rest and at the top of its pop, on every screen shape.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "game/config/LevelLimits.h"
#include "game/ui/LabelRig.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool Inside(const Box& outer) const { return x0 >= outer.x0 && y0 >= outer.y0 && x1 <= outer.x1 && y1 <= outer.y1; }
};

Box WorldBox(const engine::RectTransform& rect) {
  engine::Vec3 c[4];
  rect.GetWorldCorners(c);
  return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
}

// The ink of the caption's glyphs, outline included, in screen pixels.
Box CaptionInk(const engine::Text& text, TTF_Font* font) {
  const auto& rect = *engine::RectOf(text.GetSceneObject());
  const engine::Vec2 size = rect.Rect().size;
  const engine::TextLayout laid =
      engine::LayOutText(text, size, engine::UiRenderer::kAtlasFontSize, static_cast<float>(TTF_FontLineSkip(font)),
                         [font](uint32_t cp) {
                           int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
                           TTF_GlyphMetrics32(font, cp, &minX, &maxX, &minY, &maxY, &advance);
                           return static_cast<float>(advance);
                         });
  const float k = laid.scale, ascent = static_cast<float>(TTF_FontAscent(font)), ow = text.OutlineWidth();
  Box ink{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& g : laid.glyphs) {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, g.codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) continue;
    ink.x0 = std::min(ink.x0, g.x + static_cast<float>(minX) * k - ow);
    ink.x1 = std::max(ink.x1, g.x + static_cast<float>(maxX) * k + ow);
    ink.y0 = std::min(ink.y0, g.top - (ascent - static_cast<float>(minY)) * k - ow);
    ink.y1 = std::max(ink.y1, g.top - (ascent - static_cast<float>(maxY)) * k + ow);
  }
  // Widget units to screen pixels through the caption's corners (its scale included).
  engine::Vec3 c[4];
  rect.GetWorldCorners(c);
  const engine::Vec2 origin(c[0]), ex = (engine::Vec2(c[3]) - origin) / size.x, ey = (engine::Vec2(c[1]) - origin) / size.y;
  const engine::Vec2 a = origin + ex * ink.x0 + ey * ink.y0, b = origin + ex * ink.x1 + ey * ink.y1;
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// "Max", and every number a building can show: each digit repeated, at every length up to the
// highest level a level file may give.
std::vector<std::string> Captions() {
  std::vector<std::string> shown{"Max"};
  const size_t longest = std::to_string(game::LevelLimits::kMaxBuildingLevel).size();
  for (size_t n = 1; n <= longest; ++n)
    for (char d = '0'; d <= '9'; ++d) shown.push_back(std::string(n, d));
  return shown;
}

TEST(LabelFit, EveryCaptionFitsInsideThePlate) {
  const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(fontFile)) GTEST_SKIP() << "no DejaVu Sans";
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFont(fontFile, engine::UiRenderer::kAtlasFontSize);
  ASSERT_TRUE(font);
  struct Screen {
    int width, height;
  };
  // Phones old and new, a tall one, a tablet and a landscape window.
  for (const Screen screen : {Screen{540, 960}, Screen{1080, 1920}, Screen{1080, 2400}, Screen{1440, 3200},
                              Screen{1536, 2048}, Screen{1920, 1080}}) {
    overlaytest::LabelRig rig(screen.width, screen.height);
    game::HouseUI* ui = rig.wind->AddHouseUI();
    ASSERT_TRUE(ui && ui->Plate && ui->txtLevel);
    const engine::RectTransform* back = engine::RectOf(ui->Plate->Find("Back")->GetSceneObject());
    ASSERT_TRUE(back);
    const std::string where = std::to_string(screen.width) + " x " + std::to_string(screen.height);
    for (const std::string& shown : Captions()) {
      ui->SetLevelText(shown);
      rig.Run(game::HouseUI::kPopHalfSeconds);
      ASSERT_NEAR(rig.Scale(*ui), game::HouseUI::kPopScale, 1e-3f) << where;
      const Box top = CaptionInk(*ui->txtLevel, font), topPlate = WorldBox(*back);
      EXPECT_TRUE(top.Inside(topPlate)) << "\"" << shown << "\" at the top of its pop on " << where << ": ink "
                                        << top.x0 << ".." << top.x1 << " x " << top.y0 << ".." << top.y1 << ", plate "
                                        << topPlate.x0 << ".." << topPlate.x1 << " x " << topPlate.y0 << ".." << topPlate.y1;
      rig.Run(2 * game::HouseUI::kPopHalfSeconds);
      ASSERT_FLOAT_EQ(rig.Scale(*ui), 1.0f) << where;
      const Box rest = CaptionInk(*ui->txtLevel, font), restPlate = WorldBox(*back);
      EXPECT_TRUE(rest.Inside(restPlate)) << "\"" << shown << "\" at rest on " << where << ": ink " << rest.x0 << ".."
                                          << rest.x1 << " x " << rest.y0 << ".." << rest.y1 << ", plate " << restPlate.x0
                                          << ".." << restPlate.x1 << " x " << restPlate.y0 << ".." << restPlate.y1;
      // The caption is not shrunk to nothing to fit: a reader still sees it at a size.
      EXPECT_GE(rest.y1 - rest.y0, 0.4f * (restPlate.y1 - restPlate.y0)) << "\"" << shown << "\" on " << where;
    }
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace
