#pragma once
#include <string>

namespace game {

struct GameContext;

// "win", "fail" or "none", from the window the match state opened (none before start-up).
std::string MatchOutcome(const GameContext& game);

}  // namespace game
