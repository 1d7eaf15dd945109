/*
 * Passes the eraser's contact to the way, which cuts human-owned lines.
 */
#include "game/ways/Wave.h"

#include "game/ways/WayStandard.h"

namespace game {

void Wave::TriggerEnterWay(WayStandard& wayStandard) { wayStandard.BreakPlayer(); }

}  // namespace game
