#pragma once
// How templates author the UI's own field types: sprites by resource path, click operations by name.
// Included by the sources that define fields of these types.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/ui/ClickOperations.h"
#include "engine/ui/Sprite.h"

namespace engine {

std::shared_ptr<const Sprite> LoadSpriteForField(ReadContext& ctx, const std::string& path);

// Sprite fields are lenient: a missing sprite leaves the field empty (the store has logged the path
// once) instead of failing the whole template.
template <>
struct DeferredCodec<std::shared_ptr<const Sprite>> {
  static std::function<void(std::shared_ptr<const Sprite>&, const ResolveContext&)> Decode(const Json& j, ReadContext& ctx) {
    if (!j.is_null() && !j.is_string()) {
      ctx.Error("expected a sprite's resource path");
      return nullptr;
    }
    std::shared_ptr<const Sprite> sprite = j.is_null() ? nullptr : LoadSpriteForField(ctx, j.get<std::string>());
    return [sprite](std::shared_ptr<const Sprite>& dst, const ResolveContext&) { dst = sprite; };
  }
};

// "onClick": "Name" or ["Name", ...]. A name that the nearest click-operation source does not have is an
// error naming the template and the key; the other names still bind.
template <>
struct DeferredCodec<ClickBindings> {
  static std::function<void(ClickBindings&, const ResolveContext&)> Decode(const Json& j, ReadContext& ctx) {
    std::vector<std::string> names;
    if (j.is_string()) {
      names.push_back(j.get<std::string>());
    } else if (!FieldCodec<std::vector<std::string>>::Read(j, names, ctx)) {
      return nullptr;
    }
    return [names, file = ctx.File(), key = ctx.Key()](ClickBindings& dst, const ResolveContext& rc) {
      ResolveClickBindings(dst, rc.self, names, file, key);
    };
  }
};

}  // namespace engine
