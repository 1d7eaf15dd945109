#include <gtest/gtest.h>

#include "engine/ui/Sprite.h"

namespace {

using namespace engine;

void ExpectNear(const Vec4& a, const Vec4& b) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "component " << i;
}

TEST(UiSpriteSlice, CornersKeepTheirPixelsAndTheMiddleStretches) {
  // A 100 x 100 picture with 20-pixel borders, over a 300 x 60 widget: corners 20 x 20 units.
  const auto pieces = SliceSprite(Vec4(0, 0, 1, 1), Vec2(100, 100), Vec4(20, 20, 20, 20), Vec2(300, 60));
  ASSERT_EQ(pieces.size(), 9u);
  ExpectNear(pieces[0].local, Vec4(0, 0, 20, 20));        // lower left
  ExpectNear(pieces[0].uv, Vec4(0, 0.8f, 0.2f, 1));         // the picture's bottom-left corner
  ExpectNear(pieces[4].local, Vec4(20, 20, 280, 40));     // centre
  ExpectNear(pieces[4].uv, Vec4(0.2f, 0.2f, 0.8f, 0.8f));
  ExpectNear(pieces[8].local, Vec4(280, 40, 300, 60));    // upper right
  ExpectNear(pieces[8].uv, Vec4(0.8f, 0, 1, 0.2f));
}

TEST(UiSpriteSlice, SmallWidgetsShrinkTheBordersAndEmptyBandsAreSkipped) {
  // 30 units high with 20 + 20 borders: borders scale by 0.75 everywhere, so the corners stay square.
  const auto squeezed = SliceSprite(Vec4(0, 0, 1, 1), Vec2(100, 100), Vec4(20, 20, 20, 20), Vec2(200, 30));
  ASSERT_EQ(squeezed.size(), 6u);  // no middle row left
  ExpectNear(squeezed[0].local, Vec4(0, 0, 15, 15));
  ExpectNear(squeezed[5].local, Vec4(185, 15, 200, 30));
  // Only left and right borders: three columns of one row. A sub-rectangle of an atlas keeps its uv.
  const auto columns = SliceSprite(Vec4(0.5f, 0.25f, 1, 0.75f), Vec2(64, 64), Vec4(32, 0, 32, 0), Vec2(128, 64));
  ASSERT_EQ(columns.size(), 3u);
  ExpectNear(columns[1].local, Vec4(32, 0, 96, 64));
  ExpectNear(columns[1].uv, Vec4(0.75f, 0.25f, 0.75f, 0.75f));
  EXPECT_TRUE(SliceSprite(Vec4(0, 0, 1, 1), Vec2(10, 10), Vec4(2, 2, 2, 2), Vec2(0, 10)).empty());
}

}  // namespace
