#pragma once

namespace engine {

class ComponentRegistry;
class Scene;

// Registers RectTransform, Canvas, Image, Text, Button, InputField, ScrollRect and HorizontalLayoutGroup for templates.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
