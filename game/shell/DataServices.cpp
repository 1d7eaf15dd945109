/*
 * Ties the names "SaveSvc" and "ResSvc" to their component types, so templates can create both
 * services by name.
 */
#include "game/shell/DataServices.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"

namespace game {

void RegisterDataServiceComponents(engine::ComponentRegistry& registry) {
  registry.Register<SaveSvc>("SaveSvc");
  registry.Register<ResSvc>("ResSvc");
}

}  // namespace game
