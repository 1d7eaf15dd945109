#pragma once
#include <cstdint>
#include <string>

namespace engine {
class Scene;
}

namespace game {

// A fingerprint of the whole match state: every scene object in scene order (name, active flag,
// local pose to the bit), every building's owner colour, level, stage and ways, the match clock and
// the shared random generator. Equal runs give equal hashes; any drift shows. Replays and the
// determinism check compare it.
uint64_t StateHash(engine::Scene& scene);
// The hash as 16 hexadecimal digits (JSON numbers cannot hold 64 bits exactly).
std::string StateHashText(uint64_t hash);

}  // namespace game
