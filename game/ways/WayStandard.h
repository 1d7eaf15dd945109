#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"

namespace game {

// The way between two buildings. Only its identity as a component is needed by the buildings so far;
// its lines, colours and connection are the ways' own work.
class WayStandard : public engine::Component {
 public:
  static void Reflect(engine::FieldList<WayStandard>&) {}
};

}  // namespace game
