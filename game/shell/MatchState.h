#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Building;

// The running match as the model sees it: the buildings in play, whether the match has ended, and
// what a building owes it when its level or side changes. The level is one; the model never names it.
class MatchState : public engine::Component {
 public:
  virtual const std::vector<engine::Ref<Building>>& buildings() const = 0;
  virtual bool IsEnd() const = 0;
  // The win test, then the loss test.
  virtual void CheckWinFail() = 0;
  // The bar's shares of the coloured sides, recomputed and shown when doShow is set.
  virtual void SetProgress(bool doShow) = 0;
};

}  // namespace game
