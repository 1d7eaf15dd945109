#pragma once
#include <cstdint>

namespace engine {

// The frame clock of a scene. Game time starts at 0 and moves by the frame time at each frame start.
struct Time {
  float deltaTime = 0;          // seconds since the previous frame
  double time = 0;              // game seconds since start
  float fixedDeltaTime = 0.02f; // physics step
  int64_t frameCount = 0;
  int targetFrameRate = -1;     // -1: the platform's default
};

}  // namespace engine
