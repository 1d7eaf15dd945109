#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers WindMgr and the window classes for templates, under their class names.
void RegisterUiWindows(engine::ComponentRegistry& registry);

}  // namespace game
