// A building label's caption, drawn in the game's font as the UI pass draws it (glyph advances at the
// text's size, the outline on both sides), fits inside the label's plate for every caption it shows.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/gl/UiRenderer.h"

namespace {

const nlohmann::json* Child(const nlohmann::json& node, const std::string& name) {
  for (const auto& c : node["children"])
    if (c["name"] == name) return &c;
  return nullptr;
}

const nlohmann::json* ComponentOf(const nlohmann::json& node, const std::string& type) {
  for (const auto& c : node["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

TEST(LabelFit, EveryCaptionFitsInsideThePlate) {
  const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(fontFile)) GTEST_SKIP() << "no DejaVu Sans";
  std::ifstream in(std::filesystem::path(WB_ASSETS_DIR) / "ResTemplates/ui/HouseUiView.json");
  const auto label = nlohmann::json::parse(in);
  const auto* plate = Child(label, "Back");
  const auto* caption = Child(label, "txtLevel");
  ASSERT_TRUE(plate && caption);
  const float plateWidth = (*ComponentOf(*plate, "RectTransform"))["sizeDelta"][0].get<float>();
  const auto& text = *ComponentOf(*caption, "Text");
  const float fontSize = text["fontSize"].get<float>();
  const float outline = text.value("outlineWidth", 3.0f);

  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFont(fontFile, engine::UiRenderer::kAtlasFontSize);
  ASSERT_TRUE(font);
  // Captions: a level up to the highest a level file may give ("88" is the widest pair of digits) and
  // the word a building at its top level shows.
  for (const std::string shown : {"Max", "88", "0"}) {
    int advances = 0;
    for (char ch : shown) {
      int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
      ASSERT_EQ(TTF_GlyphMetrics32(font, static_cast<Uint32>(ch), &minX, &maxX, &minY, &maxY, &advance), 0);
      advances += advance;
    }
    const float drawn = static_cast<float>(advances) * fontSize / engine::UiRenderer::kAtlasFontSize + 2 * outline;
    EXPECT_LE(drawn, plateWidth - 8) << "\"" << shown << "\" is " << drawn << " wide on a plate of " << plateWidth;
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace
