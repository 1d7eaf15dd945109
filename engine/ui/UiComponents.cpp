/*
 * Ties the UI component classes to the names and field keys that templates use. One function
 * enters each type in the registry under a string, and the Reflect functions pair string keys with
 * members, so renaming a key here breaks templates that use the old one.
 */
#include "engine/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFields.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<RectTransform>("RectTransform");
  registry.Register<Canvas>("Canvas");
  registry.Register<Image>("Image");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
  registry.Register<InputField>("InputField");
  registry.Register<ScrollRect>("ScrollRect");
  registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  registry.Register<UnturnedScale>("UnturnedScale");
}

void Graphic::Reflect(FieldList<Graphic>& f) { f.Add("color", &Graphic::color).Add("raycastTarget", &Graphic::raycastTarget); }

// Inherit brings in Graphic's list, so an Image has the keys color and raycastTarget besides its
// own two. The sprite field relies on the lenient codec from UiFields.h.
void Image::Reflect(FieldList<Image>& f) { f.Inherit<Graphic>().Add("sprite", &Image::sprite).Add("fillAmount", &Image::fillAmount); }

void Text::Reflect(FieldList<Text>& f) {
  f.Inherit<Graphic>()
      .Add("text", &Text::text)
      .Add("fontSize", &Text::fontSize)
      .Add("alignment", &Text::alignment)
      .Add("outlineColor", &Text::outlineColor)
      .Add("outlineWidth", &Text::outlineWidth)
      .Add("shrinkToFit", &Text::shrinkToFit);
}

}  // namespace engine
