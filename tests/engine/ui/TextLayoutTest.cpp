#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace {

// A font whose every glyph advances 10 pixels at its 10-pixel size, with lines 12 apart.
engine::TextLayout LayOut(const engine::Text& text, engine::Vec2 size) {
  return engine::LayOutText(text, size, 10, 12, [](uint32_t) { return 10.0f; });
}

TEST(TextLayout, AShrinkingTextIsSetSmallerOnlyWhenItsWidestLineAndOutlineOverrunTheWidth) {
  struct Case {
    std::string text;
    bool shrink;
    float outline;  // 0: none
    float scale;    // widget units per font pixel
    float left;     // where the first glyph starts
  };
  // Font size 20 in a 100-unit-wide widget, centred: one glyph is 20 units wide at full size.
  const std::vector<Case> cases = {
      {"abc", true, 0, 2, 20},           // fits: never grown, centred
      {"abcdef", false, 0, 2, -10},      // too wide and not shrinking: overruns both sides
      {"abcdef", true, 0, 100.0f / 60, 0},   // shrunk to the width exactly
      {"abcdef", true, 5, 90.0f / 60, 5},    // the outline on both sides counts
      {"abcd", true, 5, 2, 10},          // 80 + 10 fits in 100: untouched
      {"ab\nabcdef", true, 0, 100.0f / 60, 100.0f / 3},  // the widest line decides; the first is centred
  };
  for (const Case& c : cases) {
    engine::Text text;
    text.SetText(c.text);
    text.SetFontSize(20);
    text.SetShrinkToFit(c.shrink);
    text.SetOutline(engine::Color(0, 0, 0, c.outline > 0 ? 1.0f : 0.0f), c.outline);
    const engine::TextLayout laid = LayOut(text, engine::Vec2(100, 50));
    EXPECT_NEAR(laid.scale, c.scale, 1e-4f) << c.text << " shrink " << c.shrink << " outline " << c.outline;
    ASSERT_FALSE(laid.glyphs.empty()) << c.text;
    EXPECT_NEAR(laid.glyphs.front().x, c.left, 1e-3f) << c.text << " shrink " << c.shrink << " outline " << c.outline;
  }
}

}  // namespace
