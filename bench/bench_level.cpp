// Level loading: parse and generate a level of 40 buildings and 10 obstacles; boot the headless start
// scene to its first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/root/GameApp.h"

namespace {

// Every call gives the same folder, and an existing one is accepted. Nothing here empties it, so
// what one run leaves behind is there for the next.
std::string DataFolder() {
  auto dir = std::filesystem::temp_directory_path() / "wb_bench_level";
  std::filesystem::create_directories(dir);
  return dir.string();
}

nlohmann::json House(float x, float z, int wt) {
  return {{"P", {{"x", x}, {"z", z}}}, {"L", 10}, {"ML", 40}, {"WT", wt}, {"WS", 0.5}, {"CWC", 0.2}, {"SC", 1}, {"GL", 2}};
}
nlohmann::json Tower(float x, float z) {
  return {{"P", {{"x", x}, {"z", z}}}, {"L", 10}, {"ML", 40}, {"AD", 1.5}, {"AR", 2}, {"SUpL", 0.1}, {"RUpL", 0.5}, {"BS", 8}};
}

// Four sides of eight houses and two towers each, and ten obstacles.
std::string FortyBuildings() {
  nlohmann::json level;
  // One side is a row of eight houses from x = -3.5 to 3.5 and two towers at x = -1 and 1, set 0.8
  // further along z. WT cycles through 1, 2, 3 along the row.
  auto side = [](int pt, int pc, float z) {
    nlohmann::json c{{"PT", pt}, {"PC", pc}, {"H", nlohmann::json::array()}, {"T", nlohmann::json::array()}};
    for (int i = 0; i < 8; ++i) c["H"].push_back(House(-3.5f + i, z, 1 + i % 3));
    for (int i = 0; i < 2; ++i) c["T"].push_back(Tower(-1.0f + 2 * i, z + 0.8f));
    return c;
  };
  // One player and three AI sides of ten buildings each give the 40 that the benchmark checks for.
  // The rows lie at z = -6, -2, 2 and 6, so they do not overlap.
  level["Player"] = side(0, 0, -6);
  level["AI"] = nlohmann::json::array({side(1, 2, 6), side(1, 3, 2)});
  nlohmann::json ai2 = side(1, 1, -2);
  level["AI"].push_back(ai2);
  level["Obst"] = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) {
    // The three arrays run in parallel, one entry per part, and must stay equally long. For i = 1
    // the parts stand at x = -3.2, -3.0 and -2.8.
    nlohmann::json parts = nlohmann::json::array(), rots = nlohmann::json::array(), shown = nlohmann::json::array();
    for (int p = 0; p < 3; ++p) {
      parts.push_back({{"x", -4.0f + i * 0.8f + p * 0.2f}, {"z", 0}});
      rots.push_back(nlohmann::json::object());
      shown.push_back(true);
    }
    level["Obst"].push_back({{"OPP", {{"x", -4.0f + i * 0.8f}}}, {"OCP", parts}, {"OCR", rots}, {"S", shown}});
  }
  // Returned as text, not as a JSON object, so that the timed load includes the parsing.
  return level.dump();
}

void BM_ParseAndGenerate40Buildings(benchmark::State& state) {
  // The sink swallows log lines, which keeps their output out of the time. It is global, so it is
  // reset after the loop.
  engine::Log::SetSink([](std::string_view) {});
  engine::HeadlessPlatform platform(DataFolder());
  game::GameApp app(platform);
  app.Boot();
  // Booting and the first frames come before the loop, so only loading the level is timed.
  app.RunFrames(2);
  game::LevelSys& levels = *app.Context().LevelSys;
  const std::string text = FortyBuildings();
  for (auto _ : state) {
    levels.LoadLevelFromText(text, "bench/Forty");
    state.PauseTiming();
    app.RunFrames(1);  // destruction of the previous attempt and the collection, outside the figure
    // A level generated only in part would look faster than it is, so the count is checked on
    // every iteration, with the clock stopped.
    if (levels.Level->buildings().size() != 40) state.SkipWithError("the level did not generate 40 buildings");
    state.ResumeTiming();
  }
  engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_ParseAndGenerate40Buildings)->Unit(benchmark::kMicrosecond);

void BM_BootToFirstFrame(benchmark::State& state) {
  engine::Log::SetSink([](std::string_view) {});
  const std::string folder = DataFolder();
  for (auto _ : state) {
    // Platform and app are made anew on each pass and destroyed at its end within the timed
    // region, so the figure includes teardown as well as boot. The app is declared second because
    // it refers to the platform and must go first.
    engine::HeadlessPlatform platform(folder);
    game::GameApp app(platform);
    app.Boot();
    app.RunFrames(1);
    benchmark::DoNotOptimize(app.Context().LevelSys);
  }
  engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_BootToFirstFrame)->Unit(benchmark::kMillisecond);

// The music decoded by the slices the game takes per frame after start-up: what a frame pays is its
// step (the first step opens the stream). Medians over the runs, so a preempted step does not count.
void BM_MusicSlice(benchmark::State& state) {
  engine::ComponentRegistry registry;
  engine::ResourceStore store(engine::ResourceStore::DefaultRoots(), registry);
  const size_t frames = static_cast<size_t>(state.range(0));
  std::vector<double> opening, slice;
  size_t slices = 0;
  for (auto _ : state) {
    auto decoding = engine::StartClipDecoding(store, "ResAudios/GameplayMusic");
    if (!decoding) {
      state.SkipWithError("no music");
      return;
    }
    // The last step is counted too, as the increment runs before done is tested. A clip that takes
    // 10 steps adds one time to opening, nine to slice and 10 to slices.
    for (bool done = false, first = true; !done; ++slices, first = false) {
      // Each step is timed by hand because the benchmark's own time covers the decoding of the
      // whole clip.
      const auto start = std::chrono::steady_clock::now();
      done = decoding->Step(frames);
      (first ? opening : slice).push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(decoding->Result());
  }
  // Reorders the vector it is given, which is harmless as the samples are not read again. For an
  // even count it takes the upper middle: of four samples, the third smallest. With no samples it
  // gives 0, as for slice when the first step already finishes the clip.
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  state.counters["opening_ms"] = median(opening);
  state.counters["slice_ms"] = median(slice);
  // The count runs over all iterations, so it is divided to give the steps for one clip.
  state.counters["slices"] = static_cast<double>(slices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MusicSlice)->Arg(8192)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace
