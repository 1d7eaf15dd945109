#pragma once
#include <memory>
#include <string>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Sprite.h"

namespace engine {

// A drawn widget: colour and whether it catches the pointer. It fills its object's RectTransform.
class Graphic : public Component {
 public:
  static void Reflect(FieldList<Graphic>& f);

  const Color& GetColor() const { return color; }
  void SetColor(const Color& value) { color = value; }
  bool RaycastTarget() const { return raycastTarget; }
  void SetRaycastTarget(bool value) { raycastTarget = value; }

 private:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
};

// A sprite tinted by the colour; without a sprite, or when its texture is missing, the windowed game's
// UI pass draws a solid quad of the colour (a missing sprite was reported once when its path was loaded). fillAmount, 0..1, cuts the picture horizontally from the left.
class Image final : public Graphic {
 public:
  static void Reflect(FieldList<Image>& f);

  const std::shared_ptr<const Sprite>& GetSprite() const { return sprite; }
  void SetSprite(std::shared_ptr<const Sprite> value) { sprite = std::move(value); }
  float FillAmount() const { return fillAmount; }
  void SetFillAmount(float value) { fillAmount = value < 0 ? 0 : value > 1 ? 1 : value; }

 private:
  std::shared_ptr<const Sprite> sprite;
  float fillAmount = 1;
};

// Where a text sits in its rectangle (row-major from the upper left, as editors list them).
enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

// A line of text (UTF-8) in the colour, at a font size in canvas units; an outline colour with alpha
// above 0 rings the glyphs by the outline width (canvas units), for captions over the busy scene. A text
// that shrinks to fit is drawn smaller when its widest line, outline included, is wider than its
// rectangle (TextLayout.h).
class Text final : public Graphic {
 public:
  static void Reflect(FieldList<Text>& f);
  const Color& OutlineColor() const { return outlineColor; }
  float OutlineWidth() const { return outlineWidth; }
  void SetOutline(const Color& colour, float width) {
    outlineColor = colour;
    outlineWidth = width;
  }

  const std::string& GetText() const { return text; }
  void SetText(std::string value) { text = std::move(value); }
  int FontSize() const { return fontSize; }
  void SetFontSize(int value) { fontSize = value; }
  TextAnchor Alignment() const { return alignment; }
  void SetAlignment(TextAnchor value) { alignment = value; }
  bool ShrinkToFit() const { return shrinkToFit; }
  void SetShrinkToFit(bool value) { shrinkToFit = value; }

 private:
  std::string text;
  int fontSize = 36;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 3;
  bool shrinkToFit = false;
};

}  // namespace engine
