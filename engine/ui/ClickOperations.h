#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Multicast.h"
#include "engine/core/Ref.h"

namespace engine {

// A component whose operations buttons in templates may name ("onClick": "ClickBtnStart"). A button is
// bound to the nearest such component on its own object or an ancestor.
class ClickOperationSource {
 public:
  virtual ~ClickOperationSource() = default;
  // The operation of that name, bound to this component; empty when there is none.
  // Bound with Action::Bind, so that a destroyed component is never called.
  virtual Action FindClickOperation(std::string_view name) = 0;
};

// The click operations named by a button's template, resolved when the button is instantiated.
struct ClickBindings {
  std::vector<std::string> names;  // of the operations bound, in order
  Multicast<> calls;
};

// Read from one name or a list of names (UiFields.h).
template <>
struct DeferredCodec<ClickBindings>;

void ResolveClickBindings(ClickBindings& dst, SceneObject* self, const std::vector<std::string>& names,
                          const std::string& file, const std::string& key);

}  // namespace engine
