#include "engine/ui/Sprite.h"

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {

void RegisterUiAssetKinds(ResourceStore& store) {
  store.RegisterKind<Sprite>([](ResourceStore& s, const std::string& path) -> std::shared_ptr<const Sprite> {
    auto text = s.LoadText(path);
    if (!text) {
      Log::Error(path + ": no sprite at this path; images showing it stay empty");
      return nullptr;
    }
    Json json = Json::parse(*text, nullptr, false);
    ReadContext ctx(path, &s);
    if (json.is_discarded()) {
      ctx.Error("not valid JSON");
      return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    if (!ReadRecord(json, *sprite, ctx)) return nullptr;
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

}  // namespace engine
