/*
 * Looks up registered component types by name and lists the names in sorted order.
 */
#include "engine/assets/ComponentRegistry.h"

namespace engine {

// The registry owns the result; registering the same name again destroys it.
const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types) out.push_back(name);
  return out;
}

}  // namespace engine
