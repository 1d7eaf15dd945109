// The windowed game: an SDL2 window with a GLES 3 context, the game booted from the start scene, the
// 3D frame from the main camera and the canvases drawn over it, at 60 frames a second.
//   waybound [--frames N] [--fps N] [--stats] [--start] [--level-file FILE] [--font FILE]
//            [--screenshot FILE] [--smoke-test OUT.png]
// --frames quits after N frames (through the window system's quit, so the game saves as on close);
// --fps sets the target frame rate (60; higher to measure unpaced frames); --stats prints frame-time
// and draw-call medians at exit; --level-file plays a level description instead of the saved level;
// --screenshot saves the last of --frames; --start presses start; --font replaces DejaVu Sans;
// --smoke-test plays level 1 with real SDL mouse events (start, a way from building 0 to building 2),
// writes a screenshot and checks its pixels.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameRoot.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"
#include "game/ways/DefaultWarrior.h"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kHeadlessHint =
    "waybound: the windowed game needs a display with OpenGL ES 3.0. Without one, play headless with\n"
    "  build/release/apps/sim/sim play --level 1 --script FILE   (see README: sim play)\n";

struct Options {
  long frames = 0;  // 0: until the window closes
  int fps = 60;
  bool stats = false;
  bool start = false;
  std::string levelFile;
  std::string smokeShot;
  std::string screenshot;  // written on the last of --frames
  std::string font = kFont;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--frames") && hasValue) {
      o.frames = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--fps") && hasValue) {
      o.fps = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--start")) {
      o.start = true;
    } else if (!std::strcmp(argv[i], "--stats")) {
      o.stats = true;
    } else if (!std::strcmp(argv[i], "--level-file") && hasValue) {
      o.levelFile = argv[++i];
    } else if (!std::strcmp(argv[i], "--screenshot") && hasValue) {
      o.screenshot = argv[++i];
    } else if (!std::strcmp(argv[i], "--font") && hasValue) {
      o.font = argv[++i];
    } else if (!std::strcmp(argv[i], "--smoke-test") && hasValue) {
      o.smokeShot = argv[++i];
    } else {
      std::fprintf(stderr, "waybound: unknown argument %s\nusage: waybound [--frames N] [--fps N] [--stats] [--start] [--level-file FILE] [--font FILE] [--screenshot FILE] [--smoke-test OUT.png]\n", argv[i]);
      return false;
    }
  }
  if (o.frames < 0 || o.fps < 1) {
    std::fprintf(stderr, "waybound: --frames must not be negative, --fps at least 1\n");
    return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Screen pixels (origin bottom-left) to SDL window coordinates (points, origin top-left).
Vec2 ToWindow(const engine::SdlPlatform& platform, const Vec2& pixel) {
  int w = 1, h = 1;
  SDL_GetWindowSize(platform.Window(), &w, &h);
  const float sx = static_cast<float>(w) / static_cast<float>(platform.ScreenWidth());
  const float sy = static_cast<float>(h) / static_cast<float>(platform.ScreenHeight());
  return Vec2(pixel.x * sx, (static_cast<float>(platform.ScreenHeight()) - pixel.y) * sy);
}

void PushMouse(const engine::SdlPlatform& platform, Uint32 type, const Vec2& pixel, const Vec2& previous) {
  const Vec2 p = ToWindow(platform, pixel), q = ToWindow(platform, previous);
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(platform.Window());
    e.motion.x = static_cast<Sint32>(p.x);
    e.motion.y = static_cast<Sint32>(p.y);
    e.motion.xrel = static_cast<Sint32>(p.x - q.x);
    e.motion.yrel = static_cast<Sint32>(p.y - q.y);
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = SDL_GetWindowID(platform.Window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
  }
  SDL_PushEvent(&e);
}

Vec2 CentreOf(const engine::RectTransform& rect) {
  Vec3 c[4];
  rect.GetWorldCorners(c);
  return Vec2((c[0] + c[2]) * 0.5f);
}

// Presses the start window's start button (released two frames later by the caller at the same point).
bool PressStart(const engine::SdlPlatform& platform, Vec2& at) {
  auto* start = game::GameRoot::WindMgr ? game::GameRoot::WindMgr->GetWind<game::StartWind>() : nullptr;
  auto* button = start ? start->GetSceneObject().GetTransform().Find("Content/BtnStart") : nullptr;
  auto* rect = button ? engine::RectOf(button->GetSceneObject()) : nullptr;
  if (!rect) return false;
  at = CentreOf(*rect);
  PushMouse(platform, SDL_MOUSEMOTION, at, at);
  PushMouse(platform, SDL_MOUSEBUTTONDOWN, at, at);
  return true;
}

// Pixels of the frame that pass a test inside a screen rectangle (origin bottom-left).
int CountPixels(const engine::Texture& image, Vec2 min, Vec2 max, bool (*test)(int, int, int)) {
  const int x0 = std::max(0, static_cast<int>(min.x)), x1 = std::min(image.Width(), static_cast<int>(max.x));
  const int y0 = std::max(0, static_cast<int>(min.y)), y1 = std::min(image.Height(), static_cast<int>(max.y));
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = image.PixelAt(x, image.Height() - 1 - y);
      if (test(c[0], c[1], c[2])) ++n;
    }
  return n;
}

bool Grass(int r, int g, int b) { return g > r + 15 && g > b + 25 && g < 200; }
bool HumanBlue(int r, int g, int b) { return b > r + 70 && b > g + 25; }
bool ComputerRed(int r, int g, int b) { return r > g + 80 && r > b + 80; }
bool Light(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

// The scripted input of the smoke test, frame by frame, and the checks of its last frame.
class SmokeTest {
 public:
  SmokeTest(engine::SdlPlatform& platform, std::string file) : platform(platform), file(std::move(file)) {}

  // Before the frame runs: queues this frame's window-system events.
  void BeforeFrame(long frame) {
    if (frame == kPressStart) {
      if (!PressStart(platform, last)) return Fail("the start window has no Content/BtnStart");
    } else if (frame == kPressStart + 2) {
      PushMouse(platform, SDL_MOUSEBUTTONUP, last, last);
    } else if (frame == kWayStart) {
      auto* start = game::GameRoot::WindMgr->GetWind<game::StartWind>();
      if (start && start->IsOpen()) return Fail("the start window is still open after the click on start");
      auto* camera = engine::Camera::Main(*game::GameRoot::Scene);
      auto* level = game::GameRoot::LevelSys ? game::GameRoot::LevelSys->Level.Get() : nullptr;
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
      const float f = static_cast<float>(frame - kWayStart) / kDragFrames;
      const Vec2 p = from + (to - from) * f;
      PushMouse(platform, SDL_MOUSEMOTION, p, last);
      last = p;
    } else if (frame == kWayStart + kDragFrames + 1) {
      PushMouse(platform, SDL_MOUSEBUTTONUP, to, to);
    }
  }

  bool Done(long frame) const { return failed || frame >= kShot; }
  bool ShotFrame(long frame) const { return frame == kShot; }

  // On the last frame, before it is shown.
  void Check(const engine::GlRenderer& renderer) {
    if (failed) return;
    const int w = platform.ScreenWidth(), h = platform.ScreenHeight();
    const engine::Texture image = renderer.ReadPixels(w, h);
    if (!engine::WritePng(image, file)) return Fail("the screenshot cannot be written");
    std::printf("waybound: smoke test screenshot %s (%d x %d)\n", file.c_str(), w, h);
    auto* camera = engine::Camera::Main(*game::GameRoot::Scene);
    game::Level* levelPtr = game::GameRoot::LevelSys ? game::GameRoot::LevelSys->Level.Get() : nullptr;
    if (!camera || !levelPtr || levelPtr->buildings().size() < 3 || !levelPtr->buildings()[0] || !levelPtr->buildings()[2])
      return Fail("the level or its buildings are gone before the checks");
    game::Level& level = *levelPtr;
    const float box = 0.05f * static_cast<float>(h);
    auto around = [&](const Vec3& world, bool (*test)(int, int, int)) {
      const Vec2 p(camera->WorldToScreenPoint(world));
      return CountPixels(image, p - Vec2(box), p + Vec2(box), test);
    };
    const int total = w * h;
    Report("ground colour", CountPixels(image, Vec2(0), Vec2(w, h), Grass), total / 5);
    Report("human building (blue)", around(level.buildings()[0]->GetTransform().Position(), HumanBlue), 40);
    Report("computer building (red)", around(level.buildings()[2]->GetTransform().Position(), ComputerRed), 40);
    // The ribbon between the two buildings, clear of both.
    int ribbon = 0;
    for (float f = 0.35f; f <= 0.66f; f += 0.1f) {
      const Vec2 p = from + (to - from) * f;
      ribbon += CountPixels(image, p - Vec2(box * 0.5f), p + Vec2(box * 0.5f), HumanBlue);
    }
    Report("way ribbon (blue between the buildings)", ribbon, 30);
    auto* levelWind = game::GameRoot::WindMgr->GetWind<game::LevelWind>();
    if (!levelWind || !levelWind->IsOpen() || !levelWind->txtLevel || !levelWind->ProgressTF)
      return Fail("the level window with its label and progress bar is not open");
    Vec3 c[4];
    engine::RectOf(levelWind->txtLevel->GetSceneObject())->GetWorldCorners(c);
    Report("level label text", CountPixels(image, Vec2(c[0]), Vec2(c[2]), Light), 30);
    levelWind->ProgressTF->GetWorldCorners(c);
    Report("progress bar: blue part", CountPixels(image, Vec2(c[0]), Vec2(c[2]), HumanBlue), 30);
    Report("progress bar: red part", CountPixels(image, Vec2(c[0]), Vec2(c[2]), ComputerRed), 30);
  }

  int Status() const { return failed ? 1 : 0; }

 private:
  static constexpr long kPressStart = 30, kWayStart = 70, kDragFrames = 20, kShot = kWayStart + kDragFrames + 180;

  void Fail(const std::string& why) {
    std::fprintf(stderr, "waybound: smoke test: %s\n", why.c_str());
    failed = true;
  }
  void Report(const char* what, int found, int needed) {
    const bool ok = found >= needed;
    std::printf("waybound: check %-40s %7d pixels (need %d) %s\n", what, found, needed, ok ? "ok" : "MISSING");
    if (!ok) failed = true;
  }

  engine::SdlPlatform& platform;
  std::string file;
  Vec2 from{0, 0}, to{0, 0}, last{0, 0};
  bool failed = false;
};

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const auto coldStart = std::chrono::steady_clock::now();
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  engine::SdlPlatform platform;
  if (!platform.Init({.title = "Waybound"})) {
    std::fputs(kHeadlessHint, stderr);
    return 1;
  }
  engine::GlRenderer renderer;
  if (!renderer.Init()) {
    std::fputs(kHeadlessHint, stderr);
    return 1;
  }
  engine::UiRenderer ui;
  if (!ui.Init(options.font)) {
    std::fputs(kHeadlessHint, stderr);
    return 1;
  }
  platform.SetTargetFrameRate(options.fps);

  game::GameApp app(platform, {.deviceAudio = true});
  engine::Scene& scene = app.GetScene();
  auto& renderSystem = scene.AddSystem<engine::RenderSystem>(scene, renderer, [&scene, &platform]() -> std::optional<engine::ViewParams> {
    const engine::Camera* camera = engine::Camera::Main(scene);
    if (!camera) return std::nullopt;
    engine::ViewParams view;
    view.view = camera->ViewMatrix();
    view.projection = camera->ProjectionMatrix();
    view.viewportWidth = platform.ScreenWidth();
    view.viewportHeight = platform.ScreenHeight();
    return view;
  });
  scene.AddSystem<engine::UiRenderSystem>(scene, ui);  // after the 3D pass: drawn over it
  ui.SetStore(&app.GetStore());
  if (!app.Boot()) return 1;

  std::optional<SmokeTest> smoke;
  if (!options.smokeShot.empty()) smoke.emplace(platform, options.smokeShot);

  constexpr long kStartFrame = 30;
  Vec2 startPoint{0, 0};
  std::vector<double> work, frameTimes, drawCalls, warriors, meshBatches, ribbons;
  double firstFrameMs = 0;
  int status = 0;
  for (long frame = 0; !platform.QuitRequested(); ++frame) {
    if (frame == 1 && (smoke || !options.levelFile.empty()) && game::GameRoot::LevelSys) {
      // The game root has started (and loaded the saved level); replace it before anything is pressed.
      if (smoke) {
        game::GameRoot::LevelSys->LoadLevel(1);
      } else if (auto text = ReadFile(options.levelFile)) {
        game::GameRoot::LevelSys->LoadLevelFromText(*text, options.levelFile);
      } else {
        engine::Log::Error(options.levelFile + ": the level file cannot be read");
      }
      scene.FlushDestroyed();
    }
    if (frame == 1 && options.fps != 60) platform.SetTargetFrameRate(options.fps);  // the game root asked for 60
    if (smoke) smoke->BeforeFrame(frame);
    if (options.start && !smoke) {
      if (frame == kStartFrame && !PressStart(platform, startPoint)) engine::Log::Error("waybound: --start: no start button");
      if (frame == kStartFrame + 2) PushMouse(platform, SDL_MOUSEBUTTONUP, startPoint, startPoint);
    }
    const float dt = platform.NextFrameTime();
    const auto begin = std::chrono::steady_clock::now();
    app.RunFrame(dt);
    const auto end = std::chrono::steady_clock::now();
    if (frame == 0) firstFrameMs = std::chrono::duration<double, std::milli>(end - coldStart).count();
    if (options.stats && frame > 0) {
      work.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
      drawCalls.push_back(renderer.DrawCalls() + ui.DrawCalls());
      meshBatches.push_back(static_cast<double>(renderSystem.Queue().MeshBatches().size()));
      ribbons.push_back(static_cast<double>(renderSystem.Queue().Ribbons().size()));
      warriors.push_back(static_cast<double>(scene.FindComponents<game::DefaultWarrior>().size()));
    }
    if (smoke && smoke->ShotFrame(frame)) smoke->Check(renderer);
    if (!options.screenshot.empty() && options.frames > 0 && frame + 1 == options.frames &&
        !renderer.Screenshot(options.screenshot, platform.ScreenWidth(), platform.ScreenHeight()))
      status = 1;
    platform.Present();
    if (options.stats && frame > 0)
      frameTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    const bool finished = (smoke && smoke->Done(frame)) || (options.frames > 0 && frame + 1 >= options.frames);
    if (finished) {
      // Through the window system, so the save service hears the quit as on a closed window.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      platform.BeginFrame();
    }
  }
  if (smoke) status = smoke->Status();  // the smoke test's verdict replaces a screenshot's
  if (options.stats) {
    std::printf("waybound: %zu frames; cold start to first frame %.1f ms; median frame work %.2f ms (max %.2f), with the swap %.2f ms; "
                "median draw calls %.0f (max %.0f); median warriors %.0f (max %.0f)\n",
                work.size(), firstFrameMs, Median(work), work.empty() ? 0 : *std::max_element(work.begin(), work.end()), Median(frameTimes),
                Median(drawCalls), drawCalls.empty() ? 0 : *std::max_element(drawCalls.begin(), drawCalls.end()),
                Median(warriors), warriors.empty() ? 0 : *std::max_element(warriors.begin(), warriors.end()));
  }
  if (options.stats) {
    // Draw calls against the number of warriors on the field: the warriors are instanced, so only ways
    // (one ribbon each) and effects should move the count.
    const int edges[] = {0, 10, 25, 50, 100, 200, 1 << 30};
    for (int b = 0; b + 1 < 7; ++b) {
      std::vector<double> calls, batches, ways;
      for (size_t i = 0; i < warriors.size(); ++i)
        if (warriors[i] >= edges[b] && warriors[i] < edges[b + 1]) {
          calls.push_back(drawCalls[i]);
          batches.push_back(meshBatches[i]);
          ways.push_back(ribbons[i]);
        }
      if (!calls.empty())
        std::printf("waybound:   warriors %3d..%3d: %4zu frames, median draw calls %.0f (mesh batches %.0f, ribbons %.0f)\n",
                    edges[b], std::min(edges[b + 1] - 1, 9999), calls.size(), Median(calls), Median(batches), Median(ways));
    }
  }
  return status;
}
