#pragma once
#include <chrono>
#include <cstddef>
#include <vector>

#include "engine/core/Scene.h"

namespace wbapp {

// One frame's figures: work (the scene's frame, both render passes) without the swap, the whole frame
// with it, draw calls of the 3D and the UI pass, and the warriors walking.
struct FrameStats {
  double work = 0, frame = 0, render = 0;
  int draws3d = 0, drawsUi = 0, meshBatches = 0, ribbons = 0;
  size_t warriors = 0;
};

// The medians over the run and against the number of warriors on the field, on standard output.
void PrintStats(const std::vector<FrameStats>& all, double firstFrameMs);

// Notes the time the render phase reaches it. One registered before the 3D pass (RenderBegin) and one
// after the UI pass (RenderEnd) give the time the renderers take to hand a frame to the GL; they are two
// types so that the scene keeps both by type.
template <bool kAfterUi>
class RenderMark : public engine::SceneSystem {
 public:
  explicit RenderMark(std::chrono::steady_clock::time_point& mark) : mark(mark) {}
  void OnFrame(engine::FramePhase phase) override {
    if (phase == engine::FramePhase::Render) mark = std::chrono::steady_clock::now();
  }

 private:
  std::chrono::steady_clock::time_point& mark;
};
using RenderBegin = RenderMark<false>;
using RenderEnd = RenderMark<true>;

}  // namespace wbapp
