#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "game/shell/Interfaces.h"

namespace game {

// The swipe eraser shown under the human player's finger: cuts the human lines of every way it touches.
class Wave : public engine::Component, public ITriggerEnterWay {
 public:
  static void Reflect(engine::FieldList<Wave>&) {}
  void TriggerEnterWay(WayStandard& wayStandard) override;
};

}  // namespace game
