#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Math.h"

namespace engine {

class ResourceStore;

// A picture for an image widget: a region of a texture. Authored as a JSON asset at the sprite's
// resource path: {"texture": "ResTextures/ui/Buttons", "rect": [x, y, width, height]} (texture pixels;
// a zero-size rect means the whole texture). An optional "border": [left, bottom, right, top] in texture
// pixels draws the picture nine-sliced: corners keep their size, edges and centre stretch.
struct Sprite {
  std::string path;     // the sprite's own resource path
  std::string texture;  // resource path of the texture
  Vec4 rect{0, 0, 0, 0};
  Vec4 border{0, 0, 0, 0};

  bool Sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
  static void Reflect(FieldList<Sprite>& f);
};

// One piece of a sliced picture: local = x0, y0, x1, y1 in widget units from the lower left; uv = u0, v0
// (top), u1, v1 (bottom), texture rows counting from the top.
struct SlicePiece {
  Vec4 local;
  Vec4 uv;
};

// The pieces of a picture (uv as above, pixels = its size in texture pixels) nine-sliced over a widget
// of the given size: one texture pixel is one widget unit at the borders, shrunk evenly when the widget
// is smaller than two borders. Empty rows and columns are left out.
std::vector<SlicePiece> SliceSprite(const Vec4& uv, const Vec2& pixels, const Vec4& border, const Vec2& size);

// Registers the Sprite kind with the store. A path with no sprite logs one error (the store remembers
// the miss, so the error is not repeated) and yields none.
void RegisterUiAssetKinds(ResourceStore& store);

// Sprite fields read leniently (UiFields.h).
template <>
struct DeferredCodec<std::shared_ptr<const Sprite>>;

}  // namespace engine
