#include "game/shell/Tools.h"

#include <climits>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/shell/GameRoot.h"

namespace game {
namespace {

// The current screen size as floats; false, with an error, when there is none to read.
bool ScreenSize(const char* op, float& width, float& height) {
  const engine::Platform* platform = GameRoot::Scene ? GameRoot::Scene->GetPlatform() : nullptr;
  if (!platform) {
    engine::Log::Error(std::string("Tools.") + op + ": no scene with a platform is bound; answering 1");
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

engine::Random* Tools::SharedRandom(const char* op) {
  if (!GameRoot::Scene) {
    engine::Log::Error(std::string("Tools.") + op + ": no scene is bound to draw from");
    return nullptr;
  }
  return &GameRoot::Scene->GetRandom();
}

float Tools::WidthDPI() {
  float w, h;
  if (!ScreenSize("WidthDPI", w, h)) return 1;
  return w / StandWidth;
}

float Tools::HeightDPI() {
  float w, h;
  if (!ScreenSize("HeightDPI", w, h)) return 1;
  return h / StandHeight;
}

float Tools::WidthHeightDPI() {
  float w, h;
  if (!ScreenSize("WidthHeightDPI", w, h)) return 1;
  return (h / w) / (StandHeight / StandWidth);
}

void Tools::WaitSecondsDoFunc(engine::Component* component, float seconds, std::function<void()> fn) {
  if (!component) {
    engine::Log::Error("Tools.WaitSecondsDoFunc: no component to drive the callback; it will not run");
    return;
  }
  component->WaitSeconds(seconds, std::move(fn));
}

int Tools::RandInt(int min, int max) {
  engine::Random* random = SharedRandom("RandInt");
  if (!random || max < min) return min;
  if (max < INT_MAX) return random->Range(min, max + 1);
  // max + 1 does not fit: the full range, or one shifted down by one.
  if (min == INT_MIN) return static_cast<int>(random->NextU32());
  return random->Range(min - 1, max) + 1;
}

float Tools::RandFloat(float min, float max) {
  engine::Random* random = SharedRandom("RandFloat");
  if (!random) return min;
  return random->Range(min, max);
}

std::string Tools::NumToMoney(int num) {
  if (num <= 999) return std::to_string(num);
  const float thousands = static_cast<float>(num) / 1000.0f;
  // Exact in double: a float times 10 plus one half needs far fewer than 53 bits here.
  const auto tenths = static_cast<long long>(std::floor(static_cast<double>(thousands) * 10.0 + 0.5));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "k";
}

}  // namespace game
