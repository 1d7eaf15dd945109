#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Multicast.h"
#include "engine/ui/ClickOperations.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// A pressable widget. A click (press and release over it) runs the operations bound in its template,
// then the handlers added in code, in the order they were added. Needs a raycast-target graphic on its
// object or a descendant to be hit.
class Button : public Component, public IPointerDownHandler, public IPointerClickHandler {
 public:
  static void Reflect(FieldList<Button>& f);

  bool Interactable() const { return interactable; }
  void SetInteractable(bool value) { interactable = value; }
  void AddListener(Action handler) { listeners.Subscribe(std::move(handler)); }
  void RemoveListener(const Action& handler) { listeners.Unsubscribe(handler); }
  // Names bound from the template, in order (tools and tests inspect them).
  const std::vector<std::string>& BoundNames() const { return onClick.names; }

  // What a click does; ignored when not interactable or not active.
  void Click();

  void OnPointerDown(PointerEventData&) override {}
  void OnPointerClick(PointerEventData&) override { Click(); }

 private:
  bool interactable = true;
  ClickBindings onClick;
  Multicast<> listeners;
};

// A one-line text entry. The text is edited by the platform's text input; EndEdit (focus lost or enter)
// runs onEndEdit with the final text.
class InputField : public Component, public IPointerClickHandler {
 public:
  static void Reflect(FieldList<InputField>& f);

  const std::string& GetText() const { return text; }
  // Sets the text without running onEndEdit; mirrors it into the text component.
  void SetText(std::string value);
  bool IsFocused() const { return focused; }
  void EndEdit();
  Multicast<const std::string&> onEndEdit;

  void OnPointerClick(PointerEventData&) override;
  void Start() override { SetText(text); }

 private:
  std::string text;
  Ref<Text> textComponent;
  bool interactable = true;
  bool focused = false;
};

}  // namespace engine
