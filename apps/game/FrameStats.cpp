/*
 * Boils a run's frame figures down to medians and maxima and prints them, first for the whole run
 * and then for groups of frames with a similar number of warriors. Both parts collect pointers to
 * the caller's frames and pass them to one median helper with a small function that picks the
 * figure.
 */
#include "apps/game/FrameStats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace wbapp {
namespace {

// Takes its own copy because sorting reorders it. With an even count it gives the upper of the two
// middle values, so 1, 2, 3, 4 gives 3; with no values it gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Field may return an int, a size_t or a double. The cast to double lets one helper serve them
// all, which is why counts are printed with %.0f.
template <class Field>
double MedianOf(const std::vector<const FrameStats*>& frames, Field field) {
  std::vector<double> v;
  v.reserve(frames.size());
  for (const FrameStats* f : frames) v.push_back(static_cast<double>(field(*f)));
  return Median(std::move(v));
}

}  // namespace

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
  // An empty run still prints this line, with zeros for the medians and maxima taken from the
  // frames.
  std::printf("waybound: %zu frames; cold start to first frame %.1f ms; median frame work %.2f ms (max %.2f), with the swap %.2f ms; "
              "median draw calls %.0f (max %d); median warriors %.0f (max %zu)\n",
              all.size(), firstFrameMs, MedianOf(every, [](const FrameStats& f) { return f.work; }), maxWork,
              MedianOf(every, [](const FrameStats& f) { return f.frame; }),
              MedianOf(every, [](const FrameStats& f) { return f.draws3d + f.drawsUi; }), maxDraws,
              MedianOf(every, [](const FrameStats& f) { return f.warriors; }), maxWarriors);
  // Against the number of warriors on the field: the warriors are instanced and the ribbons batched, so
  // the draw calls should stay flat while the frame time shows what more warriors cost.
  const size_t edges[] = {0, 10, 50, 100, 200, 300, 400, 500, 600, 800, 1000, SIZE_MAX};
  // Ranges include their lower edge and exclude the upper, so a frame with 50 warriors counts in
  // 50..99 and not in 10..49.
  for (size_t b = 0; b + 1 < std::size(edges); ++b) {
    std::vector<const FrameStats*> in;
    int most = 0;
    for (const auto& f : all)
      if (f.warriors >= edges[b] && f.warriors < edges[b + 1]) {
        in.push_back(&f);
        most = std::max(most, f.draws3d + f.drawsUi);
      }
    if (in.empty()) continue;
    // The last range has no real upper end; 9999 merely keeps the column narrow. Each median is
    // taken on its own, so the 3D and UI medians need not add up to the median of the draw calls.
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

}  // namespace wbapp
