#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
class Component;
class Scene;
}

namespace game {

// Screen-scale factors against the reference portrait screen, the game's one way of scheduling a timed
// callback, random numbers with inclusive bounds, and a few list and number helpers. No instances.
class Tools {
 public:
  Tools() = delete;

  // Reference (design) screen in pixels. Constant: nothing in the game assigns them, and the game keeps
  // no global state beyond its registry.
  static constexpr float StandWidth = 1080;
  static constexpr float StandHeight = 1920;

  // Factors from the current screen of the scene's platform. Without a platform or a positive screen
  // size they report an error and answer 1.
  static float WidthDPI(const engine::Scene& scene);
  static float HeightDPI(const engine::Scene& scene);
  static float WidthHeightDPI(const engine::Scene& scene);

  // Runs fn once after the given game seconds, driven by component: never inside this call (0 seconds
  // runs on the next frame at the earliest), never if the component's object is deactivated or
  // destroyed first.
  static void WaitSecondsDoFunc(engine::Component* component, float seconds, std::function<void()> fn);

  // Draw from the scene's shared generator, so a seeded scene repeats them. RandInt includes max; for
  // max < min it answers min.
  static int RandInt(engine::Scene& scene, int min, int max);
  static float RandFloat(engine::Scene& scene, float min, float max);

  template <class T>
  static std::vector<T> ArrayToList(const std::vector<T>& array) {
    std::vector<T> list;
    list.reserve(array.size());
    for (const T& item : array) list.push_back(item);
    return list;
  }

  // Elements that are not null; an engine::Ref to a destroyed object counts as null.
  template <class T>
  static int ArrayNoNullNum(const std::vector<T>& array) {
    int count = 0;
    for (const T& item : array)
      if (static_cast<bool>(item)) ++count;
    return count;
  }

  // Each element in turn goes to a random position i with 0 <= i < current length (0 when empty), so
  // the first element always ends up last and two elements always come back reversed. Draws from the
  // scene's shared generator, so a seeded scene repeats its orders.
  template <class T>
  static std::vector<T> RandomSort(engine::Scene& scene, const std::vector<T>& list) {
    engine::Random& random = SharedRandom(scene);
    std::vector<T> result;
    result.reserve(list.size());
    for (const T& item : list) {
      const int i = random.Range(0, static_cast<int>(result.size()));
      result.insert(result.begin() + i, item);
    }
    return result;
  }

  // 999 and below (negatives included) as a plain integer; above, thousands with one decimal and a
  // "k" ("1.5k"). The separator is always '.' (invariant culture); halves round away from zero.
  static std::string NumToMoney(int num);

 private:
  // The scene's generator (kept out of line so that this header needs no scene).
  static engine::Random& SharedRandom(engine::Scene& scene);
};

}  // namespace game
