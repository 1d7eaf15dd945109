// The game's entry point. Until the windowed game exists it runs the headless runtime for a few
// seconds of game time and says so.
#include <cstdio>

#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

// Stand-in for the game until the window exists: counts the frames it was ticked.
class FrameCounter : public engine::Component {
 public:
  int frames = 0;
  void Update() override { ++frames; }
};

}  // namespace

int main() {
  std::printf("Waybound: the windowed game is not built yet; running the headless runtime for 3 seconds.\n");
  engine::HeadlessPlatform platform;
  engine::Scene scene(&platform);
  auto* counter = scene.CreateObject("Root")->AddComponent<FrameCounter>();
  constexpr float kFrame = 1.0f / 60.0f;
  for (int i = 0; i < 180; ++i) scene.RunFrame(kFrame);
  std::printf("Ran %d frames (%.2f s of game time). Use build/release/apps/sim/sim to play headless.\n",
              counter->frames, scene.GetTime().time);
  return counter->frames == 180 ? 0 : 1;
}
