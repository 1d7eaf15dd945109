#pragma once
#include <string>

namespace engine {
class ResourceStore;
}
namespace game {
struct LevelData;
class LevelSys;
}
namespace harness {
class HeadlessGame;
}

namespace sim {

// What sim validate checks beyond reading each file: that every reference lands on an asset of the
// kind its user needs. Each fault is reported once, naming the file and the key.

// Templates named by the configuration and by the game's fixed paths: each root carries the
// component its user instantiates it for (a way template a way, with the children a way needs).
void CheckTemplateKinds(engine::ResourceStore& store);
// Particles alive at once against the scene's particle budget, one play of each system counted:
// a template whose particles times the most instances a scene holds of it pass the budget alone is a
// fault (the warrior skins and the hit sparks one per warrior alive, the bullet one per bullet, a
// building's template and the capture burst one per building a level may hold).
void CheckParticleShares(engine::ResourceStore& store, const game::LevelSys& levels);
// A level's buildings with their templates and capture bursts, and the warriors' and bullets'
// shares at their budgets: past the particle budget together, a warning (emission then waits).
void CheckLevelParticles(engine::ResourceStore& store, const game::LevelSys& levels, const game::LevelData& level,
                         const std::string& path);
// The texture a sprite shows: a safe path to an image that decodes.
void CheckSpriteTexture(engine::ResourceStore& store, const std::string& spritePath);
// The materials every colour record and warrior skin names.
void CheckMaterialPaths(engine::ResourceStore& store);
// Every neutral building of every played level can be reached by a way from one of the human
// player's starting houses: a clear straight line, as the way laid by the pointer needs. Each level
// is generated in the booted game to cast the rays.
void CheckNeutralsReachable(harness::HeadlessGame& session);

}  // namespace sim
