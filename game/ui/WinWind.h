#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen after a won level.
class WinWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<WinWind>& f) { f.Inherit<WindowBase>(); }
};

}  // namespace game
