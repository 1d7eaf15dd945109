/*
 * Finds the registry of a running game through its scene, empties its service entries and numbers
 * the sides that game makes.
 */
#include "game/shell/GameContext.h"

#include "engine/core/Component.h"
#include "engine/core/ProgrammerError.h"

namespace game {

GameContext* GameContext::Of(const engine::Scene& scene) {
  // Only the game installs scene contexts, and always a GameContext.
  auto* context = static_cast<GameContext*>(scene.Context());
  if (!context) engine::ProgrammerError("GameContext: the registry is read in a scene no game was set up in");
  return context;
}

GameContext* GameContext::Of(const engine::Component& component) { return Of(component.GetScene()); }

// Leaves lastSideId alone, so side ids continue across a change of root object.
void GameContext::ClearServices() {
  SaveSvc = nullptr;
  ResSvc = nullptr;
  AudioSvc = nullptr;
  WindMgr = nullptr;
  StartSys = nullptr;
  LevelSys = nullptr;
  Levels = nullptr;
}

uint32_t GameContext::NewSideId() {
  // After 4294967295 the increment wraps to 0, so a second one yields 1.
  if (++lastSideId == 0) ++lastSideId;
  return lastSideId;
}

}  // namespace game
