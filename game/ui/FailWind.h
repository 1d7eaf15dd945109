#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen after a lost level.
class FailWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<FailWind>& f) { f.Inherit<WindowBase>(); }
};

}  // namespace game
