/*
 * Loads sprites through the resource store and cuts a bordered picture into at most nine quads.
 * RegisterUiAssetKinds has to run on a store before LoadSpriteForField can load from it; a sprite
 * that cannot be read comes out as null. SliceSprite is pure geometry, pairing widget positions
 * with texture coordinates.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {

void RegisterUiAssetKinds(ResourceStore& store) {
  store.RegisterKind<Sprite>([](ResourceStore& s, const std::string& path) -> std::shared_ptr<const Sprite> {
    if (!s.LoadText(path)) {
      Log::Error(path + ": no sprite at this path; images showing it stay empty");
      return nullptr;
    }
    ReadContext ctx(path, &s);
    Json json;
    if (!LoadRecordJson(s, path, json, ctx)) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    if (!ReadRecord(json, *sprite, ctx)) return nullptr;
    // Set by hand because path is not among the fields Reflect lists.
    sprite->path = path;
    return sprite;
  });
}

std::shared_ptr<const Sprite> LoadSpriteForField(ReadContext& ctx, const std::string& path) {
  ResourceStore* store = ctx.Store();
  if (!store || path.empty()) return nullptr;
  if (!store->HasLoader(std::type_index(typeid(Sprite)))) {
    ctx.Error("sprites cannot be loaded: RegisterUiAssetKinds was not called on the store");
    return nullptr;
  }
  return store->Load<Sprite>(path);
}

std::vector<SlicePiece> SliceSprite(const Vec4& uv, const Vec2& pixels, const Vec4& border, const Vec2& size) {
  std::vector<SlicePiece> pieces;
  if (size.x <= 0 || size.y <= 0 || pixels.x <= 0 || pixels.y <= 0) return pieces;
  const Vec4 b = glm::max(border, Vec4(0));
  float k = 1;
  // One factor serves both axes, so corners keep their proportions: borders of 32 + 32 on a width
  // of 32 give k = 0.5 and columns at 0, 16, 16, 32, whose empty middle is skipped below.
  if (b.x + b.z > size.x) k = std::min(k, size.x / (b.x + b.z));
  if (b.y + b.w > size.y) k = std::min(k, size.y / (b.y + b.w));
  const float xs[4] = {0, b.x * k, size.x - b.z * k, size.x};
  const float ys[4] = {0, b.y * k, size.y - b.w * k, size.y};
  const float du = uv.z - uv.x, dv = uv.w - uv.y;  // dv runs down the texture
  // Uses the unscaled border, so a shrunk corner still shows its whole piece of texture; min stops
  // a border wider than the picture at its far edge.
  const float us[4] = {uv.x, uv.x + du * std::min(1.0f, b.x / pixels.x), uv.z - du * std::min(1.0f, b.z / pixels.x), uv.z};
  // From the widget's bottom (the picture's bottom row, v1) up.
  const float vs[4] = {uv.w, uv.w - dv * std::min(1.0f, b.y / pixels.y), uv.y + dv * std::min(1.0f, b.w / pixels.y), uv.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        pieces.push_back({Vec4(xs[i], ys[j], xs[i + 1], ys[j + 1]), Vec4(us[i], vs[j + 1], us[i + 1], vs[j])});
  return pieces;
}

void Sprite::Reflect(FieldList<Sprite>& f) { f.Add("texture", &Sprite::texture).Add("rect", &Sprite::rect).Add("border", &Sprite::border); }

}  // namespace engine
