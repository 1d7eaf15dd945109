// The windowed game: an SDL2 window with a GLES 3 context, the game booted from the start scene, the
// 3D frame from the main camera and the canvases drawn over it, at 60 frames a second.
//   waybound [--frames N] [--fps N] [--stats] [--start] [--level-file FILE] [--font FILE]
//            [--screenshot FILE] [--smoke-test OUT.png] [--lay-ways] [--until-warriors N]
//            [--max-draw-calls N] [--frame-time S] [--record F] [--msaa N]
// --frames quits after N frames (through the window system's quit, so the game saves as on close);
// --fps sets the target frame rate (60; higher to measure unpaced frames); --frame-time advances the
// game by S seconds each frame whatever the clock says (runs that must not depend on the machine's
// speed); --record writes the match from its start press as a script `sim play --script F` replays
// (seed, frame times, pointer); --stats prints frame-time
// and draw-call medians at exit; --level-file plays a level description instead of the saved level;
// --screenshot saves the last of --frames; --start presses start; --font replaces DejaVu Sans;
// --smoke-test plays level 1 with real SDL mouse events (start, a way from building 0 to building 2),
// writes a screenshot and checks its pixels.
// --msaa N asks for N samples per pixel (default 4 on a GPU, none on a software rasteriser).
// Load scenarios: --lay-ways has every house lay ways to its own side's towers once play starts
// (through the game's CreateWay); --until-warriors quits 60 frames after N warriors first walk
// and fails when --frames ends before; --max-draw-calls fails when a frame takes more (3D and UI).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include "engine/platform/web/WebHapticBackend.h"
#include "game/shell/AudioSvc.h"
#endif

#include "apps/game/LoadScenario.h"
#include "engine/platform/Storage.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelLimits.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameRoot.h"
#include "game/shell/MatchRecorder.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using engine::Vec2;
using engine::Vec3;

#ifdef __EMSCRIPTEN__
// Where the page's asset bundle puts them.
constexpr const char* kFont = "/fonts/DejaVuSans.ttf";
std::vector<std::string> AssetRoots() { return {"/assets", "/generated-assets"}; }
#else
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Found from the executable: installed (<prefix>/bin with <prefix>/share/waybound), or in the build tree
// (build/<preset>/apps/game beside build/<preset>/generated-assets); the folders the build was
// configured with last, for a binary moved elsewhere.
std::vector<std::string> AssetRoots() {
  namespace fs = std::filesystem;
  char* basePath = SDL_GetBasePath();
  if (!basePath) return engine::ResourceStore::DefaultRoots();
  const fs::path base(basePath);
  SDL_free(basePath);
  const std::pair<fs::path, fs::path> layouts[] = {
      {base / "../share/waybound/assets", base / "../share/waybound/generated-assets"},
      {base / "../../../../assets", base / "../../generated-assets"},
  };
  std::error_code ec;
  for (const auto& [assets, generated] : layouts)
    if (fs::is_directory(assets / "Scenes", ec) && fs::is_directory(generated, ec))
      return {assets.lexically_normal().string(), generated.lexically_normal().string()};
  return engine::ResourceStore::DefaultRoots();
}
#endif
constexpr const char* kHeadlessHint =
    "waybound: the windowed game needs a display with OpenGL ES 3.0. Without one, play headless with\n"
    "  build/release/apps/sim/sim play --level 1 --script FILE   (see README: sim play)\n";

constexpr int kMaxMsaa = 16;

struct Options {
  long frames = 0;  // 0: until the window closes
  int fps = 60;
  bool stats = false;
  bool start = false;
  std::string levelFile;
  std::string smokeShot;
  std::string screenshot;  // written on the last of --frames
  std::string font = kFont;
  bool layWays = false;
  long untilWarriors = 0;  // 0: no target
  long maxDrawCalls = 0;   // 0: no limit
  double frameTime = 0;    // 0: the clock's
  std::string record;
  int msaa = -1;           // samples per pixel; -1: 4 on a GPU, none on a software rasteriser
};

// A longer fixed frame would step the game past what one frame of the clock may (the platform caps it).
constexpr double kMaxFixedFrameTime = 0.1;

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
    } else if (!std::strcmp(argv[i], "--lay-ways")) {
      o.layWays = true;
    } else if (!std::strcmp(argv[i], "--until-warriors") && hasValue) {
      o.untilWarriors = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--max-draw-calls") && hasValue) {
      o.maxDrawCalls = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--record") && hasValue) {
      o.record = argv[++i];
    } else if (!std::strcmp(argv[i], "--frame-time") && hasValue) {
      o.frameTime = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--msaa") && hasValue) {
      o.msaa = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "waybound: unknown argument %s\nusage: waybound [--frames N] [--fps N] [--stats] [--start] [--level-file FILE] [--font FILE] [--screenshot FILE] [--smoke-test OUT.png] [--lay-ways] [--until-warriors N] [--max-draw-calls N] [--frame-time S] [--record F] [--msaa N]\n", argv[i]);
      return false;
    }
  }
  if (o.msaa != -1 && (o.msaa < 0 || o.msaa > kMaxMsaa)) {
    std::fprintf(stderr, "waybound: --msaa must lie in 0..%d\n", kMaxMsaa);
    return false;
  }
  if (o.frames < 0 || o.fps < 1 || o.untilWarriors < 0 || o.maxDrawCalls < 0) {
    std::fprintf(stderr, "waybound: --frames, --until-warriors and --max-draw-calls must not be negative, --fps at least 1\n");
    return false;
  }
  if (!(o.frameTime >= 0 && o.frameTime <= kMaxFixedFrameTime)) {
    std::fprintf(stderr, "waybound: --frame-time must be from 0 (the clock's) to %g seconds\n", kMaxFixedFrameTime);
    return false;
  }
  if (o.untilWarriors > 0 && o.frames == 0) {
    std::fprintf(stderr, "waybound: --until-warriors needs --frames as the limit\n");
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
    CheckProgressRow(image, *levelWind->ProgressTF);
  }

  int Status() const { return failed ? 1 : 0; }

 private:
  // Along the pixel row through the middle of the track, the four bars in colour order (blue, green,
  // red, yellow) must lie end to end, each as wide as its rectangle says, filling the track.
  void CheckProgressRow(const engine::Texture& image, const engine::RectTransform& track) {
    // Each bar is matched by the colour its own graphic is drawn in, so the palette may change.
    int barColours[4][3] = {};
    for (size_t i = 0; i < 4; ++i) {
      const auto* graphic = track.GetTransform().GetChild(i)->GetSceneObject().GetComponent<engine::Graphic>();
      const engine::Color colour = graphic ? graphic->GetColor() : engine::Color{0, 0, 0, 0};
      for (int k = 0; k < 3; ++k) barColours[i][k] = static_cast<int>(std::lround(colour[k] * 255.0f));
    }
    auto barOf = [&barColours](const uint8_t* p) {
      for (int i = 0; i < 4; ++i)
        if (std::abs(p[0] - barColours[i][0]) + std::abs(p[1] - barColours[i][1]) + std::abs(p[2] - barColours[i][2]) < 60)
          return i;
      return -1;
    };
    Vec3 c[4];
    track.GetWorldCorners(c);
    const int row = image.Height() - 1 - static_cast<int>((c[0].y + c[2].y) * 0.5f);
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
    for (size_t i = 1; i < seen.size(); ++i) ordered = ordered && std::string("BGRY").find(seen[i]) > std::string("BGRY").find(seen[i - 1]);
    int worst = 0;
    for (int i = 0; i < 4; ++i) {
      Vec3 b[4];
      engine::RectOf(track.GetTransform().GetChild(static_cast<size_t>(i))->GetSceneObject())->GetWorldCorners(b);
      worst = std::max(worst, std::abs(drawn[i] - static_cast<int>(std::lround(b[2].x - b[0].x))));
    }
    std::printf("waybound: check %-40s runs %s, %d unfilled, widths off by %d px %s\n", "progress bar row", seen.c_str(),
                unfilled, worst, ordered && unfilled <= 2 && worst <= 2 ? "ok" : "WRONG");
    if (!ordered || unfilled > 2 || worst > 2) failed = true;
  }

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

// Notes the time the render phase reaches it: one before the 3D pass and one after the UI pass give
// the time the renderers take to hand a frame to the GL.
class RenderClock : public engine::SceneSystem {
 public:
  explicit RenderClock(std::chrono::steady_clock::time_point& mark) : mark(mark) {}
  void OnFrame(engine::FramePhase phase) override {
    if (phase == engine::FramePhase::Render) mark = std::chrono::steady_clock::now();
  }

 private:
  std::chrono::steady_clock::time_point& mark;
};

// One frame's figures: work (the scene's frame, both render passes) without the swap, the whole frame
// with it, draw calls of the 3D and the UI pass, and the warriors walking.
struct FrameStats {
  double work = 0, frame = 0, render = 0;
  int draws3d = 0, drawsUi = 0, meshBatches = 0, ribbons = 0;
  size_t warriors = 0;
};

template <class Field>
double MedianOf(const std::vector<const FrameStats*>& frames, Field field) {
  std::vector<double> v;
  v.reserve(frames.size());
  for (const FrameStats* f : frames) v.push_back(static_cast<double>(field(*f)));
  return Median(std::move(v));
}

void PrintStats(const std::vector<FrameStats>& all, double firstFrameMs) {
  std::vector<const FrameStats*> every;
  for (const auto& f : all) every.push_back(&f);
  double maxWork = 0;
  int maxDraws = 0;
  size_t maxWarriors = 0;
  for (const auto& f : all) {
    maxWork = std::max(maxWork, f.work);
    maxDraws = std::max(maxDraws, f.draws3d + f.drawsUi);
    maxWarriors = std::max(maxWarriors, f.warriors);
  }
  std::printf("waybound: %zu frames; cold start to first frame %.1f ms; median frame work %.2f ms (max %.2f), with the swap %.2f ms; "
              "median draw calls %.0f (max %d); median warriors %.0f (max %zu)\n",
              all.size(), firstFrameMs, MedianOf(every, [](const FrameStats& f) { return f.work; }), maxWork,
              MedianOf(every, [](const FrameStats& f) { return f.frame; }),
              MedianOf(every, [](const FrameStats& f) { return f.draws3d + f.drawsUi; }), maxDraws,
              MedianOf(every, [](const FrameStats& f) { return f.warriors; }), maxWarriors);
  // Against the number of warriors on the field: the warriors are instanced and the ribbons batched, so
  // the draw calls should stay flat while the frame time shows what more warriors cost.
  const size_t edges[] = {0, 10, 50, 100, 200, 300, 400, 500, 600, 800, 1000, SIZE_MAX};
  for (size_t b = 0; b + 1 < std::size(edges); ++b) {
    std::vector<const FrameStats*> in;
    int most = 0;
    for (const auto& f : all)
      if (f.warriors >= edges[b] && f.warriors < edges[b + 1]) {
        in.push_back(&f);
        most = std::max(most, f.draws3d + f.drawsUi);
      }
    if (in.empty()) continue;
    std::printf("waybound:   warriors %4zu..%4zu: %5zu frames, median work %6.2f ms (render %6.2f), frame %6.2f ms; draw calls median %.0f "
                "(3D %.0f: mesh batches %.0f, ribbons %.0f; UI %.0f), max %d\n",
                edges[b], std::min<size_t>(edges[b + 1] - 1, 9999), in.size(),
                MedianOf(in, [](const FrameStats& f) { return f.work; }), MedianOf(in, [](const FrameStats& f) { return f.render; }),
                MedianOf(in, [](const FrameStats& f) { return f.frame; }),
                MedianOf(in, [](const FrameStats& f) { return f.draws3d + f.drawsUi; }),
                MedianOf(in, [](const FrameStats& f) { return f.draws3d; }),
                MedianOf(in, [](const FrameStats& f) { return f.meshBatches; }),
                MedianOf(in, [](const FrameStats& f) { return f.ribbons; }),
                MedianOf(in, [](const FrameStats& f) { return f.drawsUi; }), most);
  }
}

// One run of the game: the window, the renderers, the game and the figures kept frame by frame. In the
// browser it outlives main(), because the page drives the frames.
class Session {
 public:
  Session(Options optionsIn, std::chrono::steady_clock::time_point coldStartIn)
      : options(std::move(optionsIn)), coldStart(coldStartIn) {}

  // 0 when the game has booted; otherwise the exit status.
  int Init() {
    engine::SdlPlatformParams windowParams{.title = "Waybound"};
    if (options.msaa >= 0) {
      windowParams.msaaSamples = options.msaa;
      windowParams.msaaOnSoftware = true;
    }
    if (!platform.Init(windowParams)) {
      std::fputs(kHeadlessHint, stderr);
      return 1;
    }
    if (!renderer.Init()) {
      std::fputs(kHeadlessHint, stderr);
      return 1;
    }
    if (!ui.Init(options.font)) {
      std::fputs(kHeadlessHint, stderr);
      return 1;
    }
    platform.SetTargetFrameRate(options.fps);

    app.emplace(platform, game::GameOptions{.assetRoots = AssetRoots(), .deviceAudio = true});
    engine::Scene& scene = app->GetScene();
#ifdef __EMSCRIPTEN__
    if (auto* haptics = scene.GetSystem<engine::HapticSystem>())
      haptics->SetBackend(std::make_unique<engine::web::WebHapticBackend>());
#endif
    scene.AddSystem<RenderClock>(renderBegin);
    renderSystem = &scene.AddSystem<engine::RenderSystem>(scene, renderer, [&scene, this]() -> std::optional<engine::ViewParams> {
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
    scene.AddSystem<RenderClock>(renderEnd);
    ui.SetStore(&app->GetStore());
    if (!app->Boot()) return 1;
    if (!options.record.empty()) recorder.emplace(game::GameOptions{}.seed);

    // With --stats, what happened to the warriors, so a load scenario can be told apart from a battle.
    if (options.stats)
      scene.AddSystem<game::GameEvents>().SetListener([this](const game::GameEvent& e) { ++events[e.name]; });

    if (!options.smokeShot.empty()) smoke.emplace(platform, options.smokeShot);
    return 0;
  }

  // Runs one frame; false once the run is over.
  bool Step() {
    if (platform.QuitRequested()) return false;
    engine::Scene& scene = app->GetScene();
    if (frame == 1 && (smoke || !options.levelFile.empty()) && game::GameRoot::LevelSys) {
      // The game root has started (and loaded the saved level); replace it before anything is pressed.
      if (smoke) {
        game::GameRoot::LevelSys->LoadLevel(1);
      } else if (std::string why; auto text = engine::ReadWholeFile(options.levelFile, game::LevelLimits::kMaxFileBytes, &why)) {
        game::GameRoot::LevelSys->LoadLevelFromText(*text, options.levelFile);
      } else {
        engine::Log::Error(why + "; the level file cannot be read");
      }
      scene.FlushDestroyed();
    }
    if (frame == 1 && options.fps != 60) platform.SetTargetFrameRate(options.fps);  // the game root asked for 60
    if (smoke) smoke->BeforeFrame(frame);
    if (options.start && !smoke) {
      // From kStartFrame on, once the start window takes clicks (it ignores them just after opening).
      auto* start = game::GameRoot::WindMgr ? game::GameRoot::WindMgr->GetWind<game::StartWind>() : nullptr;
      if (startPressedAt < 0 && frame >= kStartFrame && start && start->TakesClicks()) {
        startPressedAt = frame;
        if (!PressStart(platform, startPoint)) engine::Log::Error("waybound: --start: no start button");
      }
      if (startPressedAt >= 0 && frame == startPressedAt + 2) PushMouse(platform, SDL_MOUSEBUTTONUP, startPoint, startPoint);
    }
    if (options.layWays && !waysLaid && game::GameRoot::LevelSys && game::GameRoot::LevelSys->Level &&
        wbapp::PlayStarted(*game::GameRoot::LevelSys->Level)) {
      waysLaid = true;
      std::printf("waybound: --lay-ways laid %d ways\n", wbapp::LayWaysToOwnTowers(*game::GameRoot::LevelSys->Level));
    }
    const float clockTime = platform.NextFrameTime();  // read every frame: it also restarts the clock's interval
    const float dt = options.frameTime > 0 ? static_cast<float>(options.frameTime) : clockTime;
    const auto begin = std::chrono::steady_clock::now();
    app->RunFrame(dt);
    if (recorder && game::GameRoot::LevelSys && game::GameRoot::LevelSys->Level &&
        wbapp::PlayStarted(*game::GameRoot::LevelSys->Level))
      recorder->Frame(dt, platform.Pointer(), engine::Camera::Main(scene));
    const auto end = std::chrono::steady_clock::now();
    if (frame == 0) firstFrameMs = std::chrono::duration<double, std::milli>(end - coldStart).count();
    if (smoke && smoke->ShotFrame(frame)) smoke->Check(renderer);
    if (!options.screenshot.empty() && options.frames > 0 && frame + 1 == options.frames &&
        !renderer.Screenshot(options.screenshot, platform.ScreenWidth(), platform.ScreenHeight()))
      status = 1;
    platform.Present();
    const auto presented = std::chrono::steady_clock::now();
    // Counted after the frame's timing: walking the scene for warriors is no part of the game's frame.
    const int draws = renderer.DrawCalls() + ui.DrawCalls();
    const bool counting = options.stats || options.untilWarriors > 0;
    const size_t walking = counting ? wbapp::WalkingWarriors(scene) : 0;
    mostWarriors = std::max(mostWarriors, walking);
    if (frame > 0) {
      mostDrawCalls = std::max(mostDrawCalls, draws);
      if (options.maxDrawCalls > 0 && draws > options.maxDrawCalls && drawLimitBroken++ == 0)
        std::fprintf(stderr, "waybound: frame %ld: %d draw calls (3D %d, UI %d) with %zu warriors, more than %ld\n", frame,
                     draws, renderer.DrawCalls(), ui.DrawCalls(), walking, options.maxDrawCalls);
    }
    if (options.untilWarriors > 0 && warriorTargetFrame < 0 && walking >= static_cast<size_t>(options.untilWarriors))
      warriorTargetFrame = frame;
    if (options.stats && frame > 0)
      frames.push_back({.work = std::chrono::duration<double, std::milli>(end - begin).count(),
                        .frame = std::chrono::duration<double, std::milli>(presented - begin).count(),
                        .render = std::chrono::duration<double, std::milli>(renderEnd - renderBegin).count(),
                        .draws3d = renderer.DrawCalls(),
                        .drawsUi = ui.DrawCalls(),
                        .meshBatches = static_cast<int>(renderSystem->Queue().MeshBatches().size()),
                        .ribbons = static_cast<int>(renderSystem->Queue().Ribbons().size()),
                        .warriors = walking});
    const bool finished = (smoke && smoke->Done(frame)) || (options.frames > 0 && frame + 1 >= options.frames) ||
                          (warriorTargetFrame >= 0 && frame >= warriorTargetFrame + 60);
    if (finished) {
      // Through the window system, so the save service hears the quit as on a closed window.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      platform.BeginFrame();
    }
    ++frame;
    return !platform.QuitRequested();
  }

  // The figures asked for and the exit status.
  int Finish() {
    if (recorder && !recorder->Save(options.record)) status = 1;
    if (smoke) status = smoke->Status();  // the smoke test's verdict replaces a screenshot's
    if (options.untilWarriors > 0) {
      std::printf("waybound: at most %zu warriors walked, at most %d draw calls a frame\n", mostWarriors, mostDrawCalls);
      if (warriorTargetFrame < 0) {
        std::fprintf(stderr, "waybound: --until-warriors %ld: only %zu warriors walked in %ld frames\n", options.untilWarriors,
                     mostWarriors, options.frames);
        status = 1;
      }
    }
    if (drawLimitBroken > 0) {
      std::fprintf(stderr, "waybound: --max-draw-calls %ld: %ld frames took more (at most %d)\n", options.maxDrawCalls,
                   drawLimitBroken, mostDrawCalls);
      status = 1;
    }
    if (options.stats) {
      PrintStats(frames, firstFrameMs);
      std::printf("waybound: events:");
      for (const auto& [name, count] : events) std::printf(" %s %ld;", name.c_str(), count);
      std::printf("\n");
    }
    return status;
  }

  engine::SdlPlatform& Platform() { return platform; }
  long Frame() const { return frame; }

 private:
  static constexpr long kStartFrame = 30;

  Options options;
  std::chrono::steady_clock::time_point coldStart;
  engine::SdlPlatform platform;
  engine::GlRenderer renderer;
  engine::UiRenderer ui;
  std::optional<game::GameApp> app;
  std::chrono::steady_clock::time_point renderBegin, renderEnd;
  engine::RenderSystem* renderSystem = nullptr;
  std::map<std::string, long> events;
  std::optional<SmokeTest> smoke;
  std::optional<game::MatchRecorder> recorder;
  long startPressedAt = -1;
  Vec2 startPoint{0, 0};
  std::vector<FrameStats> frames;
  long frame = 0;
  double firstFrameMs = 0;
  int status = 0;
  bool waysLaid = false;
  long warriorTargetFrame = -1;  // when --until-warriors was first reached
  size_t mostWarriors = 0;
  int mostDrawCalls = 0;
  long drawLimitBroken = 0;
};

#ifdef __EMSCRIPTEN__
// The page's read-only view of the running game (window.waybound.state in web/page.js), for the
// browser test and for anyone looking from the console. Positions are CSS pixels from the canvas's
// top-left corner.
Session* publishedSession = nullptr;

nlohmann::json CssRect(const engine::SdlPlatform& platform, const engine::RectTransform& rect) {
  Vec3 c[4];
  rect.GetWorldCorners(c);
  const Vec2 lo = ToWindow(platform, Vec2(c[1])), hi = ToWindow(platform, Vec2(c[3]));
  return {{"x", std::min(lo.x, hi.x)}, {"y", std::min(lo.y, hi.y)}, {"w", std::abs(hi.x - lo.x)}, {"h", std::abs(hi.y - lo.y)}};
}

std::string PageState() {
  nlohmann::json j;
  if (!publishedSession || !game::GameRoot::Scene) return "null";
  const engine::SdlPlatform& platform = publishedSession->Platform();
  engine::Scene& scene = *game::GameRoot::Scene;
  j["frame"] = publishedSession->Frame();
  j["paused"] = platform.Paused();
  j["width"] = platform.ScreenWidth();
  j["height"] = platform.ScreenHeight();
  const engine::ScreenRect safe = platform.SafeArea();
  j["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
  if (game::GameRoot::SaveSvc) {
    j["level"] = game::GameRoot::SaveSvc->CurrentLevelNum();
    j["coins"] = game::GameRoot::SaveSvc->Coin();
  }
  j["warriors"] = wbapp::WalkingWarriors(scene);
  if (game::GameRoot::AudioSvc)
    j["settings"] = {{"music", game::GameRoot::AudioSvc->IsOpenMusic()},
                     {"sound", game::GameRoot::AudioSvc->IsOpenAudio()},
                     {"vibration", game::GameRoot::AudioSvc->IsOpenShake()}};
  j["buildings"] = nlohmann::json::array();
  auto* camera = engine::Camera::Main(scene);
  auto* level = game::GameRoot::LevelSys ? game::GameRoot::LevelSys->Level.Get() : nullptr;
  if (camera && level) {
    for (const auto& b : level->buildings()) {
      if (!b) continue;
      const Vec2 p = ToWindow(platform, Vec2(camera->WorldToScreenPoint(b->WayPos())));
      const int color = b->PlayerMaterialsData() ? static_cast<int>(b->PlayerMaterialsData()->color) : -1;
      static const char* kColors[] = {"Blue", "Green", "Red", "Yellow", "Gray"};
      j["buildings"].push_back({{"x", p.x}, {"y", p.y}, {"level", b->Level()},
                                {"color", color >= 0 && color <= 4 ? kColors[color] : "none"}});
    }
  }
  // Every button the player can press now, by object name and by "parent/name" (the settings'
  // switches share a name).
  j["buttons"] = nlohmann::json::object();
  for (auto* button : scene.FindComponents<engine::Button>()) {
    engine::SceneObject& object = button->GetSceneObject();
    auto* rect = engine::RectOf(object);
    if (!object.ActiveInHierarchy() || !rect) continue;
    j["buttons"][object.Name()] = CssRect(platform, *rect);
    if (auto* parent = object.GetTransform().Parent())
      j["buttons"][parent->GetSceneObject().Name() + "/" + object.Name()] = CssRect(platform, *rect);
  }
  if (auto* start = game::GameRoot::WindMgr ? game::GameRoot::WindMgr->GetWind<game::StartWind>() : nullptr;
      start && start->IsOpen() && start->txtLevel)
    j["levelLabel"] = CssRect(platform, *engine::RectOf(start->txtLevel->GetSceneObject()));
  return j.dump();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* wb_state() {
  static std::string text;
  text = PageState();
  return text.c_str();
}

namespace wbapp {
void PublishSession(Session* session) { publishedSession = session; }
}  // namespace wbapp
#else
}  // namespace
#endif

int main(int argc, char** argv) {
  const auto coldStart = std::chrono::steady_clock::now();
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  auto session = std::make_unique<Session>(std::move(options), coldStart);
  if (const int failed = session->Init()) return failed;
#ifdef __EMSCRIPTEN__
  // The browser calls the frame at its display's rate; the session lives on after main() returns.
  wbapp::PublishSession(session.get());
  emscripten_set_main_loop_arg(
      [](void* running) {
        auto* s = static_cast<Session*>(running);
        if (s->Step()) return;
        emscripten_cancel_main_loop();
        wbapp::PublishSession(nullptr);
        s->Finish();
        delete s;
      },
      session.release(), 0, false);
  return 0;
#else
  while (session->Step()) {
  }
  return session->Finish();
#endif
}
