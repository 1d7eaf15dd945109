/*
 * Turns the platform's screen size into scale factors and wraps the engine's timer and random
 * generator for game code. The three factors share ScreenSize, which reports a missing platform or
 * size; they then answer 1, leaving whatever is multiplied unchanged.
 */
#include "game/shell/Tools.h"

#include <climits>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"

namespace game {
namespace {

// The current screen size as floats; false, with an error, when there is none to read.
bool ScreenSize(const engine::Scene& scene, const char* op, float& width, float& height) {
  const engine::Platform* platform = scene.GetPlatform();
  if (!platform) {
    engine::Log::Error(std::string("Tools.") + op + ": the scene has no platform; answering 1");
    return false;
  }
  width = static_cast<float>(platform->ScreenWidth());
  height = static_cast<float>(platform->ScreenHeight());
  if (!(width > 0) || !(height > 0)) {
    engine::Log::Error(std::string("Tools.") + op + ": the screen has no size; answering 1");
    return false;
  }
  return true;
}

}  // namespace

engine::Random& Tools::SharedRandom(engine::Scene& scene) { return scene.GetRandom(); }

float Tools::WidthDPI(const engine::Scene& scene) {
  float w, h;
  if (!ScreenSize(scene, "WidthDPI", w, h)) return 1;
  return w / StandWidth;
}

float Tools::HeightDPI(const engine::Scene& scene) {
  float w, h;
  if (!ScreenSize(scene, "HeightDPI", w, h)) return 1;
  return h / StandHeight;
}

float Tools::WidthHeightDPI(const engine::Scene& scene) {
  float w, h;
  if (!ScreenSize(scene, "WidthHeightDPI", w, h)) return 1;
  // Only the shape of the screen counts, not its resolution: 2160 x 3840 gives 1, just as 1080 x
  // 1920 does.
  return (h / w) / (StandHeight / StandWidth);
}

void Tools::WaitSecondsDoFunc(engine::Component* component, float seconds, std::function<void()> fn) {
  if (!component) {
    engine::Log::Error("Tools.WaitSecondsDoFunc: no component to drive the callback; it will not run");
    return;
  }
  component->WaitSeconds(seconds, std::move(fn));
}

int Tools::RandInt(engine::Scene& scene, int min, int max) {
  if (max < min) return min;
  engine::Random& random = scene.GetRandom();
  // Range leaves out its upper bound, hence the + 1: for 1 to 6 it draws from Range(1, 7).
  if (max < INT_MAX) return random.Range(min, max + 1);
  // max + 1 does not fit: the full range, or one shifted down by one.
  if (min == INT_MIN) return static_cast<int>(random.NextU32());
  // For 5 to INT_MAX this draws 4 to INT_MAX - 1 and adds 1 afterwards, so neither step overflows.
  return random.Range(min - 1, max) + 1;
}

float Tools::RandFloat(engine::Scene& scene, float min, float max) { return scene.GetRandom().Range(min, max); }

std::string Tools::NumToMoney(int num) {
  if (num <= 999) return std::to_string(num);
  const float thousands = static_cast<float>(num) / 1000.0f;
  // Exact in double: a float times 10 plus one half needs far fewer than 53 bits here.
  const auto tenths = static_cast<long long>(std::floor(static_cast<double>(thousands) * 10.0 + 0.5));
  // The number is split into whole and decimal digits by integer arithmetic, so no locale is
  // involved: 1250 gives 13 tenths and "1.3k", 1000 gives 10 and "1.0k".
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "k";
}

}  // namespace game
