#pragma once
#include <string>

namespace engine {
class ResourceStore;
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
// The texture a sprite shows: a safe path to an image that decodes.
void CheckSpriteTexture(engine::ResourceStore& store, const std::string& spritePath);
// The materials every colour record and warrior skin names.
void CheckMaterialPaths(engine::ResourceStore& store);
// Every neutral building of every played level can be reached by a way from one of the human
// player's starting houses: a clear straight line, as the way laid by the pointer needs. Each level
// is generated in the booted game to cast the rays.
void CheckNeutralsReachable(harness::HeadlessGame& session);

}  // namespace sim
