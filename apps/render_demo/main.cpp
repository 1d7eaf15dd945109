// Opens the window and draws a small test scene: ground, boxes and cylinders in the five player colours,
// a scrolling line ribbon, a trail, a particle burst and a field of instanced capsules. Takes a
// screenshot after a few frames and exits; used as the windowed smoke test under Xvfb.
//   render_demo [--frames N] [--instances N] [--screenshot FILE] [--check] [--fps N]
// With --check it also tests pixels of the frame (each coloured object shows its colour where it
// should) and exits non-zero when one is wrong.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlRenderer.h"

namespace {

using namespace engine;

// Each call makes a separate material, so objects meant to be drawn in one batch must share a
// single returned pointer, as the warriors do.
std::shared_ptr<const Material> Solid(const Color& color) {
  auto m = std::make_shared<Material>();
  m->SetMainColor(color);
  return m;
}

// White arrows pointing along +u on a clear background.
std::shared_ptr<const Texture> ArrowTexture() {
  constexpr int kSize = 32;
  std::vector<uint8_t> px(kSize * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The added half samples at the pixel's centre, which keeps the pattern symmetrical about
      // the middle row.
      const float v = std::abs((static_cast<float>(y) + 0.5f) / kSize - 0.5f);  // distance from the middle
      const float u = (static_cast<float>(x) + 0.5f) / kSize;
      // Two slanted edges bound a chevron with its tip at u = 0.8. On the middle line (v near 0)
      // it covers u from 0.6 to 0.8, and at v = 0.16 it has moved back to 0.4 to 0.6.
      const bool arrow = u > 0.2f && u < 0.8f && v < (0.8f - u) * 0.8f && v > (0.6f - u) * 0.8f;
      uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = 255;
      // The background keeps a low alpha, so the ribbon itself stays faintly visible between the
      // arrows.
      p[3] = arrow ? 255 : 90;
    }
  return std::make_shared<const Texture>(kSize, kSize, std::move(px));
}

// Moves its object in a circle so that the trail behind it shows.
class Orbit : public Component {
 public:
  Vec3 centre{0, 0.6f, 0};
  float radius = 1.5f;
  void Update() override {
    // The angle grows by 2 radians a second, so one circle takes about 3.14 seconds of scene time
    // whatever the frame rate.
    const float t = static_cast<float>(GetScene().GetTime().time) * 2.0f;
    GetTransform().SetPosition(centre + Vec3(std::cos(t) * radius, 0, std::sin(t) * radius));
  }
};

struct Options {
  int frames = 5;
  int instances = 500;
  std::string screenshot = "render_demo.png";
  bool check = false;
  int fps = 60;
};

// One expected colour at a world position. The point has to be visible from the camera, because
// the pixel found there belongs to whatever is drawn in front.
struct Probe {
  const char* name;
  Vec3 world;
  bool (*matches)(int r, int g, int b);
};

// Reads the frame at each probe's projected position; false (with the reason) when a colour is off.
bool CheckPixels(const Texture& image, const ViewParams& view, const std::vector<Probe>& probes) {
  bool ok = true;
  for (const auto& probe : probes) {
    // Dividing by w gives -1 to 1 across the screen, which is then scaled to pixels: 0.5 becomes
    // 0.75, or column 600 of 800. This holds for points in front of the camera.
    const Vec4 clip = view.projection * view.view * Vec4(probe.world, 1);
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(image.Width());
    const float yUp = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(image.Height());
    // The projection counts y from the bottom, the image counts rows from the top.
    const int px = static_cast<int>(x), py = image.Height() - 1 - static_cast<int>(yUp);
    if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) {
      std::fprintf(stderr, "render_demo: check %s: off screen\n", probe.name);
      // Fails the check but carries on, so a single run reports on each probe.
      ok = false;
      continue;
    }
    const uint8_t* c = image.PixelAt(px, py);
    const bool good = probe.matches(c[0], c[1], c[2]);
    std::printf("render_demo: check %-6s at (%d, %d): %3d %3d %3d %s\n", probe.name, px, py, c[0], c[1], c[2],
                good ? "ok" : "WRONG");
    ok = ok && good;
  }
  return ok;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value but stands last falls through to the unknown-argument branch.
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--frames") && hasValue) {
      // atoi yields 0 for text that is not a number, which the range check at the end refuses for
      // --frames and --fps.
      o.frames = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--instances") && hasValue) {
      o.instances = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--screenshot") && hasValue) {
      o.screenshot = argv[++i];
    } else if (!std::strcmp(argv[i], "--fps") && hasValue) {
      o.fps = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--check")) {
      o.check = true;
    } else {
      std::fprintf(stderr, "render_demo: unknown argument %s\nusage: render_demo [--frames N] [--instances N] [--screenshot FILE] [--check] [--fps N]\n", argv[i]);
      return false;
    }
  }
  if (o.frames < 1 || o.instances < 0 || o.fps < 1) {
    std::fprintf(stderr, "render_demo: --frames and --fps must be at least 1, --instances not negative\n");
    return false;
  }
  return true;
}

// Places one object with its own renderer. Mesh and material are shared pointers, so several
// objects can use the same data.
void AddMesh(Scene& scene, const char* name, std::shared_ptr<const Mesh> mesh, std::shared_ptr<const Material> material,
             const Vec3& position, bool shadow = true, const Vec3& scale = Vec3(1)) {
  SceneObject* o = scene.CreateObject(name);
  o->GetTransform().SetPosition(position);
  o->GetTransform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetMesh(std::move(mesh));
  r->SetSharedMaterial(std::move(material));
  r->blobShadow = shadow;
  r->shadowRadius = 1.0f;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Exit status 2 means bad arguments; 1 means that set-up, the screenshot or a check failed.
  if (!ParseOptions(argc, argv, options)) return 2;

  // The platform comes up before the renderer, which needs its GL context. As locals they are
  // destroyed in reverse, so the scene goes first and the platform last.
  SdlPlatform platform;
  if (!platform.Init({.title = "Waybound render demo"})) return 1;  // the reason is in the log
  GlRenderer renderer;
  if (!renderer.Init()) return 1;
  platform.SetTargetFrameRate(options.fps);

  Scene scene(&platform);
  // Built afresh on each call, so the view follows the current screen size. CheckPixels gets its
  // view from here too, which keeps the probes lined up with what was drawn.
  auto makeView = [&] {
    ViewParams v;
    v.viewportWidth = platform.ScreenWidth();
    v.viewportHeight = platform.ScreenHeight();
    v.view = glm::lookAtLH(Vec3(0, 11, -9), Vec3(0, 0, 1.0f), Vec3(0, 1, 0));
    // The left-handed projection must pair with lookAtLH above. The NO form maps depth to -1 to 1,
    // OpenGL's clip range.
    v.projection = glm::perspectiveLH_NO(glm::radians(50.0f), static_cast<float>(v.viewportWidth) / v.viewportHeight, 0.3f, 100.0f);
    return v;
  };
  auto& system = scene.AddSystem<RenderSystem>(scene, renderer, [&]() -> std::optional<ViewParams> { return makeView(); });

  const Color blue(0.16f, 0.42f, 0.95f, 1), green(0.2f, 0.78f, 0.3f, 1), red(0.92f, 0.2f, 0.18f, 1),
      yellow(0.98f, 0.82f, 0.15f, 1), grey(0.55f, 0.55f, 0.58f, 1);
  auto box = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Box, .size = Vec3(1.2f)}));
  auto cylinder = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Cylinder, .size = Vec3(1.2f, 1.6f, 1.2f)}));
  auto cone = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Cone, .size = Vec3(1.4f, 1.0f, 1.4f)}));
  auto capsule = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Capsule, .size = Vec3(0.16f, 0.4f, 0.16f), .segments = 8}));
  auto plane = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Plane, .size = Vec3(14, 0, 24)}));

  AddMesh(scene, "Ground", plane, Solid(Color(0.55f, 0.75f, 0.42f, 1)), Vec3(0), false);
  // Heights are half of each mesh's size, so the objects rest on the ground at y = 0: 0.6 for the
  // box of 1.2, 0.8 for the cylinder of 1.6 and 0.5 for the cone of 1.0.
  AddMesh(scene, "Blue", box, Solid(blue), Vec3(-3, 0.6f, -2));
  AddMesh(scene, "Green", cylinder, Solid(green), Vec3(3, 0.8f, -2));
  AddMesh(scene, "Red", box, Solid(red), Vec3(-3, 0.6f, 4));
  AddMesh(scene, "Yellow", cylinder, Solid(yellow), Vec3(3, 0.8f, 4));
  AddMesh(scene, "Grey", cone, Solid(grey), Vec3(0, 0.5f, 1));

  // A way from blue to yellow: a flat ribbon with scrolling arrows, tinted blue on its own material.
  {
    auto arrows = std::make_shared<Material>();
    arrows->SetTexture("_MainTex", ArrowTexture(), "demo/arrows");
    arrows->SetTransparent(true);
    SceneObject* o = scene.CreateObject("Way");
    auto* line = o->AddComponent<LineRenderer>();
    line->SetSharedMaterial(arrows);
    line->width = 0.6f;
    // Raised slightly above the ground plane, since two surfaces at the same depth would flicker
    // through each other.
    line->SetPosition(0, Vec3(-3, 0.05f, -2));
    line->SetPosition(1, Vec3(3, 0.05f, 4));
    line->GetMaterial().SetColor("_TintColor", blue);
  }
  {
    SceneObject* o = scene.CreateObject("Bullet");
    o->AddComponent<Orbit>();
    auto* trail = o->AddComponent<TrailRenderer>();
    auto m = std::make_shared<Material>();
    m->SetTransparent(true);
    trail->SetSharedMaterial(m);
    trail->time = 0.6f;
    trail->startWidth = 0.3f;
    trail->startColor = red;
    // The same red with zero alpha makes the tail fade out instead of shifting in colour. It needs
    // the transparent material set above.
    trail->endColor = Color(red.x, red.y, red.z, 0);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Sphere, .size = Vec3(0.3f)})));
    r->SetSharedMaterial(Solid(red));
  }
  {
    SceneObject* o = scene.CreateObject("Debris");
    // Just above the yellow cylinder, whose top is at 0.8 + 0.8 = 1.6.
    o->GetTransform().SetPosition(Vec3(3, 1.7f, 4));
    auto* fx = o->AddComponent<ParticleSystem>();
    fx->burstCount = 60;
    fx->startSpeed = 3;
    fx->startSize = 0.25f;
    fx->spreadAngle = 60;
    fx->gravityModifier = 0.5f;
    fx->startLifetime = 2;
    fx->GetMaterial().SetMainColor(yellow);
    // Called after the settings above, so that the burst is emitted with them.
    fx->Play();
  }
  // Warriors: one mesh, one material, many instances, so a single draw call.
  auto warriorMaterial = Solid(Color(0.95f, 0.95f, 0.98f, 1));
  // Twenty-five columns span x from -6 to 6 in steps of 0.5, and rows are 0.45 apart. Instance 26
  // is column 1 of row 1, at x = -5.5 and z = -6.55; the default 500 fill 20 rows.
  const int columns = 25;
  for (int i = 0; i < options.instances; ++i) {
    const float x = -6 + 12.0f * static_cast<float>(i % columns) / (columns - 1);
    const float z = -7 + 0.45f * static_cast<float>(i / columns);
    SceneObject* o = scene.CreateObject("Warrior");
    o->GetTransform().SetPosition(Vec3(x, 0.2f, z));
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(capsule);
    r->SetSharedMaterial(warriorMaterial);
  }

  int status = 0;
  // Timing begins after the scene is built, so loading is left out of the average.
  const uint64_t start = SDL_GetPerformanceCounter();
  for (int frame = 0; frame < options.frames && !platform.QuitRequested(); ++frame) {
    scene.RunFrame(platform.NextFrameTime());
    // The last frame is examined before Present, because swapping buffers leaves the contents of
    // the back buffer undefined.
    if (frame == options.frames - 1) {
      std::printf("render_demo: %d x %d, %d draw calls, %zu mesh batches, %d instances\n", platform.ScreenWidth(),
                  platform.ScreenHeight(), renderer.DrawCalls(), system.Queue().MeshBatches().size(), options.instances);
      const Texture image = renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight());
      // A failed write only marks the status, so the pixel checks still run on the image in
      // memory.
      if (!WritePng(image, options.screenshot)) status = 1;
      else std::printf("render_demo: screenshot %s\n", options.screenshot.c_str());
      // The tops of the objects (lit from above) and the sky.
      const std::vector<Probe> probes = {
          {"blue", {-3, 1.2f, -2}, [](int r, int g, int b) { return b > 150 && b > r + 60 && b > g + 30; }},
          {"green", {3, 1.6f, -2}, [](int r, int g, int b) { return g > 150 && g > r + 60 && g > b + 60; }},
          {"red", {-3, 1.2f, 4}, [](int r, int g, int b) { return r > 150 && r > g + 90 && r > b + 90; }},
          {"yellow", {3, 1.6f, 4.3f}, [](int r, int g, int b) { return r > 150 && g > 130 && b < r - 90; }},
          {"grey", {0, 0.3f, 0.6f}, [](int r, int g, int b) { return r > 60 && std::abs(r - g) < 25 && std::abs(g - b) < 30; }},
          {"sky", {0, 0, 14},  // beyond the ground's far edge
           [](int r, int g, int b) { return b > 180 && b > r + 40; }},
      };
      if (options.check && !CheckPixels(image, makeView(), probes)) status = 1;
      // Compares the calls actually issued with the number the queue works out for its contents,
      // so a batch that is split or skipped shows up even when the picture looks right.
      if (options.check && renderer.DrawCalls() != system.Queue().DrawCallCount()) {
        std::fprintf(stderr, "render_demo: %d draw calls issued, the queue needs %d\n", renderer.DrawCalls(),
                     system.Queue().DrawCallCount());
        status = 1;
      }
    }
    platform.Present();
  }
  // Counter ticks divided by ticks per second give seconds. The span includes the pacing to the
  // target frame rate, so it is not pure drawing time.
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  std::printf("render_demo: %d frames in %.2f s (%.2f ms a frame)\n", options.frames, seconds, 1000 * seconds / options.frames);
  return status;
}
