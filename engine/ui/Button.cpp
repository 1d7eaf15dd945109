/*
 * Turns pointer clicks into calls and ties buttons to the operations their templates name.
 * ResolveClickBindings fills a button's bindings; Click later runs those first and then the
 * listeners added in code. A text entry takes focus from a click and gives it up in EndEdit, which
 * reports the text.
 */
#include "engine/ui/Button.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiFields.h"

namespace engine {

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  // A bound operation may destroy this button, so the listeners member is touched only while the
  // reference still resolves.
  const Ref<Button> self(this);
  onClick.calls.Invoke();
  if (self) listeners.Invoke();
}

void InputField::SetText(std::string value) {
  text = std::move(value);
  if (auto* t = textComponent.Get()) t->SetText(text);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (interactable) focused = true;
}

void InputField::EndEdit() {
  if (!focused) return;
  // Cleared before the handlers run, so a handler that calls EndEdit again returns at the check
  // above.
  focused = false;
  onEndEdit.Invoke(text);
}

namespace {
std::string ClassName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
}  // namespace

void ResolveClickBindings(ClickBindings& dst, SceneObject* self, const std::vector<std::string>& names,
                          const std::string& file, const std::string& key) {
  // Emptied first, so resolving again replaces the old bindings. A name that cannot be resolved is
  // logged and skipped, and the rest still bind.
  dst.names.clear();
  dst.calls.Clear();
  ClickOperationSource* source = self ? self->GetComponentInParent<ClickOperationSource>(true) : nullptr;
  for (const auto& name : names) {
    if (!source) {
      Log::Error(file + ": " + key + ": click operation \"" + name +
                 "\": no object on the way up from the button exposes click operations");
      continue;
    }
    auto call = source->FindClickOperation(name);
    if (!call) {
      Log::Error(file + ": " + key + ": " + ClassName(typeid(*source)) + " has no click operation \"" + name + "\"");
      continue;
    }
    dst.names.push_back(name);
    dst.calls.Subscribe(std::move(call));
  }
}

void Button::Reflect(FieldList<Button>& f) { f.Add("interactable", &Button::interactable).Add("onClick", &Button::onClick); }

void InputField::Reflect(FieldList<InputField>& f) { f.Add("text", &InputField::text).Add("textComponent", &InputField::textComponent).Add("interactable", &InputField::interactable); }

}  // namespace engine
