/*
 * Stores colours and texture properties by name in vectors searched linearly, and builds materials
 * from JSON. Getters fall back to a default for an unknown name, while setters add the entry.
 * Loading goes from LoadMaterialAsset through ReadMaterial, which fills a plain record, checks it
 * and returns a material only when no check has failed.
 */
#include "engine/render/Material.h"

#include "engine/assets/ResourceStore.h"
#include "engine/render/RenderFields.h"
#include "engine/render/Texture.h"

namespace engine {

// The order matters: FinalColor reads entries 0 and 1 by index. SetColor keeps them in place
// because it overwrites an existing entry or appends a new one.
Material::Material() {
  colors.push_back({"_Color", Color(1)});
  colors.push_back({"_TintColor", Color(1)});
}

Color Material::GetColor(std::string_view name) const {
  for (const auto& [n, c] : colors)
    if (n == name) return c;
  return Color(1);
}

void Material::SetColor(std::string_view name, const Color& value) {
  for (auto& [n, c] : colors)
    if (n == name) {
      c = value;
      return;
    }
  colors.push_back({std::string(name), value});
}

bool Material::HasColor(std::string_view name) const {
  for (const auto& entry : colors)
    if (entry.first == name) return true;
  return false;
}

// The result points into the textures vector, so adding a property under a new name can leave it
// dangling. Use it at once and don't store it.
const TextureProperty* Material::GetTextureProperty(std::string_view name) const {
  for (const auto& [n, t] : textures)
    if (n == name) return &t;
  return nullptr;
}

TextureProperty& Material::TextureSlot(std::string_view name) {
  for (auto& [n, t] : textures)
    if (n == name) return t;
  // Taken before the push_back, so the size is the index the new entry will get: with one property
  // present, "_MainTex" becomes index 1. An index stays right when the vector grows or the
  // material is copied, where a pointer would not.
  if (name == "_MainTex") mainTexture = static_cast<int>(textures.size());
  textures.push_back({std::string(name), TextureProperty{}});
  return textures.back().second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture, std::string path) {
  auto& slot = TextureSlot(name);
  slot.texture = std::move(texture);
  slot.path = std::move(path);
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
  const auto* t = GetTextureProperty(name);
  return t ? t->offset : Vec2(0);
}

// On a name not seen before this adds a property without a texture, so a non-null property does
// not mean there is something to sample; DrawStateOf tests the texture pointer as well.
void Material::SetTextureOffset(std::string_view name, const Vec2& offset) { TextureSlot(name).offset = offset; }

Vec2 Material::GetTextureScale(std::string_view name) const {
  const auto* t = GetTextureProperty(name);
  return t ? t->scale : Vec2(1);
}

void Material::SetTextureScale(std::string_view name, const Vec2& scale) { TextureSlot(name).scale = scale; }

namespace {

// The initial values stand in for omitted keys and match what a newly constructed Material reads.
struct MaterialRecord {
  std::string shader{Material::kLitShader};
  bool transparent = false;
  Color color{1, 1, 1, 1};
  Color tintColor{1, 1, 1, 1};
  std::string mainTex;
  Vec2 mainTexOffset{0, 0};
  Vec2 mainTexScale{1, 1};
  static void Reflect(FieldList<MaterialRecord>& f) {
    f.Add("shader", &MaterialRecord::shader)
        .Add("transparent", &MaterialRecord::transparent)
        .Add("_Color", &MaterialRecord::color)
        .Add("_TintColor", &MaterialRecord::tintColor)
        .Add("_MainTex", &MaterialRecord::mainTex)
        .Add("_MainTexOffset", &MaterialRecord::mainTexOffset)
        .Add("_MainTexScale", &MaterialRecord::mainTexScale);
  }
};

// Goes on after a bad component so that one load reports them all: [1, 2, 0, -1] gives two errors,
// at indices 1 and 3.
bool CheckColor(const Color& c, const char* key, ReadContext& ctx) {
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    if (c[i] < 0 || c[i] > 1) {
      auto scope = ctx.Push(key);
      auto index = ctx.Push(static_cast<size_t>(i));
      ctx.Error("colour components must be between 0 and 1");
      ok = false;
    }
  }
  return ok;
}

}  // namespace

std::shared_ptr<const Material> ReadMaterial(const Json& json, const std::string& file, ResourceStore* store) {
  ReadContext ctx(file, store);
  MaterialRecord record;
  bool ok = ReadRecord(json, record, ctx);
  if (!ok) return nullptr;
  if (record.shader != Material::kLitShader) {
    auto scope = ctx.Push("shader");
    ctx.Error("unknown shader \"" + record.shader + "\"; the one family is \"" + std::string(Material::kLitShader) + "\"");
    ok = false;
  }
  // CheckColor stands left of && so that it runs even when ok is already false; the other way
  // round, an earlier fault would hide the colour errors.
  ok = CheckColor(record.color, "_Color", ctx) && ok;
  ok = CheckColor(record.tintColor, "_TintColor", ctx) && ok;
  // The shader name is not copied over: the one name that passes the check above is the one a
  // Material starts with.
  auto material = std::make_shared<Material>();
  material->SetTransparent(record.transparent);
  material->SetColor("_Color", record.color);
  material->SetColor("_TintColor", record.tintColor);
  if (!record.mainTex.empty()) {
    auto scope = ctx.Push("_MainTex");
    std::shared_ptr<const Texture> texture;
    if (!store) {
      ctx.Error("textures cannot be loaded here");
    } else if (!(texture = store->Load<Texture>(record.mainTex))) {
      ctx.Error("no texture at \"" + record.mainTex + "\" (expected " + record.mainTex + ".png)");
    }
    if (!texture) return nullptr;
    material->SetTexture("_MainTex", std::move(texture), record.mainTex);
  }
  // The slot is made only if the JSON mentions the main texture in some way; otherwise
  // MainTexture() stays null. An offset or scale alone is enough to make it.
  if (json.contains("_MainTexOffset") || json.contains("_MainTexScale") || !record.mainTex.empty()) {
    material->SetTextureOffset("_MainTex", record.mainTexOffset);
    material->SetTextureScale("_MainTex", record.mainTexScale);
  }
  if (!ok) return nullptr;
  return material;
}

std::shared_ptr<const Material> LoadMaterialAsset(ResourceStore& store, const std::string& path) {
  ReadContext ctx(path, &store);
  Json json;
  if (!LoadRecordJson(store, path, json, ctx)) return nullptr;
  return ReadMaterial(json, path, &store);
}

}  // namespace engine
