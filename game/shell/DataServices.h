#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the save and resource services ("SaveSvc", "ResSvc") for the root scene object's template.
void RegisterDataServiceComponents(engine::ComponentRegistry& registry);

}  // namespace game
