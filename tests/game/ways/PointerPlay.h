#pragma once
// Play through the player's finger on a world the builder made and entered: input goes through the
// platform's scripted pointer, aimed at world points through the main camera, so presses and drags
// take the real ray path; the haptic and audio feedback is recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/harness/WorldBuilder.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/HapticBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/HumanPlayerController.h"
#include "game/root/GameApp.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"
#include "game/ways/WayStandard.h"

namespace gametest {

// The human's houses against one computer player's (blue against red) that waits far longer than any
// test runs before it attacks, played from the start of the game.
inline harness::WorldBuilder HumanAgainstComputer(std::vector<game::HouseData> human, std::vector<game::HouseData> ai) {
  game::AIData computer;
  computer.PT = 1;
  computer.PC = 2;
  computer.H = std::move(ai);
  computer.AD = computer.MinRD = computer.MaxRD = 10000;
  harness::WorldBuilder builder({.entered = true});
  builder.With(harness::Driver::Human, harness::Side(0, 0, std::move(human))).With(harness::Driver::Computer, computer);
  return builder;
}

// A house at (x, 0, z); level 10 of 30 is stage 2 with two way slots.
inline game::HouseData HouseAt(float x, float z, int level = 10, int maxLevel = 30) {
  return harness::House({x, 0, z}, level, maxLevel);
}

class PointerPlay {
 public:
  explicit PointerPlay(const harness::WorldBuilder& builder) : world(builder) { EXPECT_TRUE(world.Ready()); }

  // Presses the start window's start button, as the player does.
  void Start() {
    auto* start = Game().WindMgr->GetWind<game::StartWind>();
    ASSERT_TRUE(start);
    start->ClickBtnStart();
    app.RunFrames(1);
    ClearRecordings();
  }

  game::GameContext& Game() { return app.Context(); }
  game::Level& Level() { return *Game().LevelSys->Level.Get(); }
  game::HumanPlayerController& Human() {
    return *dynamic_cast<game::HumanPlayerController*>(Level().playerControllers().at(0).Get());
  }
  game::PlayerController& Ai() { return *Level().playerControllers().at(1).Get(); }
  game::Building& HumanBuilding(size_t i) { return *Human().OwnBuildings().at(i).Get(); }
  game::Building& AiBuilding(size_t i) { return *Ai().OwnBuildings().at(i).Get(); }

  engine::Vec2 ScreenOf(const engine::Vec3& world) {
    const engine::Camera* camera = engine::Camera::Main(app.GetScene());
    EXPECT_TRUE(camera);
    if (!camera) return engine::Vec2(0);
    const engine::Vec3 s = camera->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0) << "behind the camera";
    EXPECT_TRUE(s.x > 0 && s.y > 0 && s.x < platform.ScreenWidth() && s.y < platform.ScreenHeight())
        << "off screen: " << s.x << ", " << s.y;
    return engine::Vec2(s.x, s.y);
  }
  // Over a building's pressable volume and its hit volume.
  static engine::Vec3 On(const game::Building& b) { return b.GetTransform().Position() + engine::Vec3(0, 1, 0); }
  static engine::Vec3 Ground(float x, float z) { return engine::Vec3(x, 0, z); }

  // Puts the finger down at a world point and runs the frame.
  void Press(const engine::Vec3& world) {
    at = ScreenOf(world);
    platform.SetPointer(true, at);
    app.RunFrames(1);
  }
  // Moves the held finger in a straight line to a world point over some frames.
  void DragTo(const engine::Vec3& world, int frames = 8) {
    const engine::Vec2 from = at;
    const engine::Vec2 to = ScreenOf(world);
    for (int i = 1; i <= frames; ++i) {
      at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
      platform.SetPointer(true, at);
      app.RunFrames(1);
    }
  }
  void Hold(int frames = 1) {
    platform.SetPointer(true, at);
    app.RunFrames(frames);
  }
  void Release() {
    platform.SetPointer(false, at);
    app.RunFrames(1);
  }

  engine::RecordingHapticBackend& Haptics() {
    return *app.GetScene().GetSystem<engine::HapticSystem>()->BackendAs<engine::RecordingHapticBackend>();
  }
  engine::RecordingAudioBackend& Audio() {
    return *app.GetScene().GetSystem<engine::AudioSystem>()->BackendAs<engine::RecordingAudioBackend>();
  }
  size_t Pulses() {
    size_t n = 0;
    for (const auto& p : Haptics().Pulses()) n += p.kind == engine::HapticKind::Medium ? 1 : 0;
    return Haptics().Pulses().size() == n ? n : static_cast<size_t>(-1);  // only medium pulses expected
  }
  size_t Sounds(const std::string& clip) {
    size_t n = 0;
    for (const auto& e : Audio().Plays()) n += e.clip == clip ? 1 : 0;
    return n;
  }
  void ClearRecordings() {
    Haptics().Clear();
    Audio().Clear(app.GetScene().GetTime().time);
  }

  // Where refused-way marks stand under the level root.
  std::vector<engine::Vec3> RefusedMarks() {
    std::vector<engine::Vec3> at;
    for (const engine::Transform* child : Level().LevelTF->Children())
      if (child->GetSceneObject().Name() == "RefusedMark" && !child->GetSceneObject().IsDestroyRequested())
        at.push_back(child->Position());
    return at;
  }

  // Ways under the level root that are not on their way out.
  std::vector<game::WayStandard*> Ways() {
    std::vector<game::WayStandard*> out;
    for (auto* w : app.GetScene().FindComponents<game::WayStandard>(true))
      if (!w->GetSceneObject().IsDestroyRequested()) out.push_back(w);
    return out;
  }

  harness::World world;
  game::GameApp& app = world.App();
  engine::HeadlessPlatform& platform = world.Headless().Platform();

 private:
  engine::Vec2 at{0, 0};
};

}  // namespace gametest
