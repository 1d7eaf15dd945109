/*
 * Plays a short scripted match with pushed mouse events and then judges one rendered frame by its
 * pixels. BeforeFrame clicks start and drags a way from building 0 to building 2 of level 1; Check
 * reads the frame back, saves it and counts pixels of the expected colours where the camera and
 * the UI rectangles say things should be. The drag's end points are kept in from and to, and Check
 * looks for the ribbon between them, so the drag has to come first. A failed step or check sets
 * failed.
 */
#include "apps/game/SmokeTest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "apps/game/WindowInput.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameContext.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace wbapp {

using engine::Vec2;
using engine::Vec3;

namespace {

// Pixels of the frame that pass a test inside a screen rectangle (origin bottom-left).
int CountPixels(const engine::Texture& image, Vec2 min, Vec2 max, bool (*test)(int, int, int)) {
  // The rectangle is cut to the image, and its upper edges are exclusive. One that lies wholly
  // outside gives empty loops and a count of 0.
  const int x0 = std::max(0, static_cast<int>(min.x)), x1 = std::min(image.Width(), static_cast<int>(max.x));
  const int y0 = std::max(0, static_cast<int>(min.y)), y1 = std::min(image.Height(), static_cast<int>(max.y));
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Screen rows count from the bottom and image rows from the top: in an image 1080 high, y =
      // 0 reads row 1079.
      const uint8_t* c = image.PixelAt(x, image.Height() - 1 - y);
      if (test(c[0], c[1], c[2])) ++n;
    }
  return n;
}

// The colour tests compare channels with each other rather than with one fixed colour, so shading
// and blending still pass. For example (40, 120, 220) is HumanBlue, as 220 is over 40 + 70 and
// over 120 + 25, while (40, 200, 220) is not, as 220 is not over 225.
bool Grass(int r, int g, int b) { return g > r + 15 && g > b + 25 && g < 200; }
bool HumanBlue(int r, int g, int b) { return b > r + 70 && b > g + 25; }
bool ComputerRed(int r, int g, int b) { return r > g + 80 && r > b + 80; }
bool Light(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

}  // namespace

// Must be called once for each frame with rising numbers, because each step belongs to one exact
// frame and a skipped number loses its event. Press, movement and release fall on separate frames
// so that the game sees a real click and a real drag. A Fail leaves only the current step; it is
// Check that looks at failed.
void SmokeTest::BeforeFrame(long frame) {
  if (frame == kPressStart) {
    // PressStart fills last with the point it pressed, and the release two frames later uses the
    // same point.
    if (!PressStart(platform, game, last)) return Fail("the start window has no Content/BtnStart");
  } else if (frame == kPressStart + 2) {
    PushMouse(platform, SDL_MOUSEBUTTONUP, last, last);
  } else if (frame == kWayStart) {
    auto* start = game.WindMgr->GetWind<game::StartWind>();
    if (start && start->IsOpen()) return Fail("the start window is still open after the click on start");
    auto* camera = engine::Camera::Main(*game.Scene);
    auto* level = game.LevelSys->Level.Get();
    if (!camera || !level || level->buildings().size() < 3 || !level->buildings()[0] || !level->buildings()[2])
      return Fail("level 1 with three buildings is not loaded");
    const Vec3 a = camera->WorldToScreenPoint(level->buildings()[0]->WayPos());
    const Vec3 b = camera->WorldToScreenPoint(level->buildings()[2]->WayPos());
    from = Vec2(a);
    to = Vec2(b);
    last = from;
    PushMouse(platform, SDL_MOUSEMOTION, from, from);
    PushMouse(platform, SDL_MOUSEBUTTONDOWN, from, from);
  } else if (frame > kWayStart && frame <= kWayStart + kDragFrames) {
    // Runs from 1/kDragFrames up to exactly 1, so the last movement reaches the target building
    // one frame before the button is released there. The cast keeps the division from being cut to
    // a whole number.
    const float f = static_cast<float>(frame - kWayStart) / kDragFrames;
    const Vec2 p = from + (to - from) * f;
    PushMouse(platform, SDL_MOUSEMOTION, p, last);
    last = p;
  } else if (frame == kWayStart + kDragFrames + 1) {
    PushMouse(platform, SDL_MOUSEBUTTONUP, to, to);
  }
}

void SmokeTest::Check(const engine::GlRenderer& renderer) {
  // After a failed script the picture would prove nothing, so no screenshot is written and checked
  // is left as it was.
  if (failed) return;
  checked = true;
  const int w = platform.ScreenWidth(), h = platform.ScreenHeight();
  const engine::Texture image = renderer.ReadPixels(w, h);
  // The picture is saved before the checks, so it is there to look at when one of them fails.
  if (!engine::WritePng(image, file)) return Fail("the screenshot cannot be written");
  std::printf("waybound: smoke test screenshot %s (%d x %d)\n", file.c_str(), w, h);
  auto* camera = engine::Camera::Main(*game.Scene);
  game::Level* levelPtr = game.LevelSys->Level.Get();
  if (!camera || !levelPtr || levelPtr->buildings().size() < 3 || !levelPtr->buildings()[0] || !levelPtr->buildings()[2])
    return Fail("the level or its buildings are gone before the checks");
  game::Level& level = *levelPtr;
  // Half the side of the square searched, scaled with the screen: at a height of 1080 it is 54, so
  // around covers about 108 by 108 pixels.
  const float box = 0.05f * static_cast<float>(h);
  auto around = [&](const Vec3& world, bool (*test)(int, int, int)) {
    const Vec2 p(camera->WorldToScreenPoint(world));
    return CountPixels(image, p - Vec2(box), p + Vec2(box), test);
  };
  const int total = w * h;
  // A fifth of the screen must be grass: 184320 of the 921600 pixels at 1280 by 720.
  Report("ground colour", CountPixels(image, Vec2(0), Vec2(w, h), Grass), total / 5);
  Report("human building (blue)", around(level.buildings()[0]->GetTransform().Position(), HumanBlue), 40);
  Report("computer building (red)", around(level.buildings()[2]->GetTransform().Position(), ComputerRed), 40);
  // The ribbon between the two buildings, clear of both.
  int ribbon = 0;
  // Samples at about 0.35, 0.45, 0.55 and 0.65 of the way; the bound of 0.66 leaves room for
  // rounding, so that the fourth is not lost.
  for (float f = 0.35f; f <= 0.66f; f += 0.1f) {
    const Vec2 p = from + (to - from) * f;
    ribbon += CountPixels(image, p - Vec2(box * 0.5f), p + Vec2(box * 0.5f), HumanBlue);
  }
  Report("way ribbon (blue between the buildings)", ribbon, 30);
  auto* levelWind = game.WindMgr->GetWind<game::LevelWind>();
  if (!levelWind || !levelWind->IsOpen() || !levelWind->txtLevel || !levelWind->ProgressTF)
    return Fail("the level window with its label and progress bar is not open");
  Vec3 c[4];
  // Corners 0 and 2 are the bottom left and top right, which is the order CountPixels takes its
  // limits in.
  engine::RectOf(levelWind->txtLevel->GetSceneObject())->GetWorldCorners(c);
  Report("level label text", CountPixels(image, Vec2(c[0]), Vec2(c[2]), Light), 30);
  levelWind->ProgressTF->GetWorldCorners(c);
  Report("progress bar: blue part", CountPixels(image, Vec2(c[0]), Vec2(c[2]), HumanBlue), 30);
  Report("progress bar: red part", CountPixels(image, Vec2(c[0]), Vec2(c[2]), ComputerRed), 30);
  CheckProgressRow(image, *levelWind->ProgressTF);
}

// Along the pixel row through the middle of the track, the four bars in colour order (blue, green,
// red, yellow) must lie end to end, each as wide as its rectangle says, filling the track.
void SmokeTest::CheckProgressRow(const engine::Texture& image, const engine::RectTransform& track) {
  // Each bar is matched by the colour its own graphic is drawn in, so the palette may change.
  int barColours[4][3] = {};
  // The track's first four children must be the bars in the order blue, green, red, yellow, since
  // their index is what picks the letter and the width later. A child without a graphic is matched
  // as black.
  for (size_t i = 0; i < 4; ++i) {
    const auto* graphic = track.GetTransform().GetChild(i)->GetSceneObject().GetComponent<engine::Graphic>();
    const engine::Color colour = graphic ? graphic->GetColor() : engine::Color{0, 0, 0, 0};
    for (int k = 0; k < 3; ++k) barColours[i][k] = static_cast<int>(std::lround(colour[k] * 255.0f));
  }
  // Matches a pixel to the first bar whose channel differences add up to less than 60, or gives
  // -1. Against a bar of (40, 120, 220), the pixel (50, 130, 200) differs by 10 + 10 + 20 = 40 and
  // matches.
  auto barOf = [&barColours](const uint8_t* p) {
    for (int i = 0; i < 4; ++i)
      if (std::abs(p[0] - barColours[i][0]) + std::abs(p[1] - barColours[i][1]) + std::abs(p[2] - barColours[i][2]) < 60)
        return i;
    return -1;
  };
  Vec3 c[4];
  track.GetWorldCorners(c);
  const int row = image.Height() - 1 - static_cast<int>((c[0].y + c[2].y) * 0.5f);
  // Columns only partly covered at the two ends are left out: a track from 10.3 to 110.7 is read
  // from column 11 to 109.
  const int x0 = static_cast<int>(std::ceil(c[0].x)), x1 = static_cast<int>(c[2].x);
  std::string seen;  // one letter per run of a colour, in screen order
  int drawn[4] = {0, 0, 0, 0}, unfilled = 0;
  for (int x = std::max(0, x0); x < std::min(image.Width(), x1); ++x) {
    const int bar = barOf(image.PixelAt(x, row));
    if (bar < 0) {
      ++unfilled;
      continue;
    }
    ++drawn[bar];
    if (seen.empty() || seen.back() != "BGRY"[bar]) seen += "BGRY"[bar];
  }
  bool ordered = true;
  // Each run must come later in BGRY than the one before it, so "BGB" fails. "BRY" passes here; a
  // bar missing from the row is caught by its width below.
  for (size_t i = 1; i < seen.size(); ++i) ordered = ordered && std::string("BGRY").find(seen[i]) > std::string("BGRY").find(seen[i - 1]);
  int worst = 0;
  for (int i = 0; i < 4; ++i) {
    Vec3 b[4];
    engine::RectOf(track.GetTransform().GetChild(static_cast<size_t>(i))->GetSceneObject())->GetWorldCorners(b);
    // The pixels counted for a bar are held against its rectangle's rounded width, and the worst
    // of the four decides. Two pixels of slack allow for blended edges and rounding.
    worst = std::max(worst, std::abs(drawn[i] - static_cast<int>(std::lround(b[2].x - b[0].x))));
  }
  std::printf("waybound: check %-40s runs %s, %d unfilled, widths off by %d px %s\n", "progress bar row", seen.c_str(),
              unfilled, worst, ordered && unfilled <= 2 && worst <= 2 ? "ok" : "WRONG");
  if (!ordered || unfilled > 2 || worst > 2) failed = true;
}

void SmokeTest::Fail(const std::string& why) {
  std::fprintf(stderr, "waybound: smoke test: %s\n", why.c_str());
  failed = true;
}

// A count that falls short is noted without stopping, so one run shows the result of the checks
// after it too.
void SmokeTest::Report(const char* what, int found, int needed) {
  const bool ok = found >= needed;
  std::printf("waybound: check %-40s %7d pixels (need %d) %s\n", what, found, needed, ok ? "ok" : "MISSING");
  if (!ok) failed = true;
}

}  // namespace wbapp
