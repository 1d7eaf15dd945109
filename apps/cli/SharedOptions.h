#pragma once
#include <cstdint>

#include "apps/cli/CommandLine.h"
#include "engine/core/Platform.h"
#include "game/shell/PathDefine.h"

namespace cli {

// Seeds are JSON integers that every reader holds exactly, so a recorded seed reads back as it was.
inline constexpr int64_t kMaxSeed = (int64_t{1} << 53) - 1;
// A longer fixed frame would step the game past what one frame of the clock may (the platforms cap it).
inline constexpr double kMaxFrameTime = engine::Platform::kMaxFrameSeconds;

// The options the windowed game and the command-line tool share, each with its one range.
inline constexpr IntOption kLevel{"--level", 1, game::Constant::MaxLevel};
inline constexpr Flag kLevelFile{"--level-file"};
inline constexpr IntOption kSeed{"--seed", 0, kMaxSeed};
inline constexpr Flag kRecord{"--record"};
// 0: the clock's.
inline constexpr FloatOption kFrameTime{"--frame-time", 0, kMaxFrameTime};

}  // namespace cli
