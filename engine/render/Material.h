#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ResourceStore;
class Texture;

struct TextureProperty {
  std::string path;                          // resource path it came from ("" when made in code)
  std::shared_ptr<const Texture> texture;    // none: the property is unset and sampling reads white
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
};

// Named colour and texture properties read by the one shader family. "_Color" and "_TintColor" start
// white and multiply; "_MainTex" is optional. Assets are shared and read-only: a renderer that changes
// its material at run time works on its own copy (see MeshRenderer::GetMaterial).
class Material {
 public:
  static constexpr std::string_view kLitShader = "Waybound/Lit";

  Material();

  const std::string& Shader() const { return shader; }
  void SetShader(std::string name) { shader = std::move(name); }
  // Blended after the opaque pass, without depth writes.
  bool Transparent() const { return transparent; }
  void SetTransparent(bool value) { transparent = value; }

  // A colour that was never set reads white.
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const Color& value);
  bool HasColor(std::string_view name) const;
  Color GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(const Color& value) { SetColor("_Color", value); }
  // "_Color" × "_TintColor": what the shader multiplies the vertex colours by.
  // Read per drawn object per frame: the two colours the constructor puts first, without a lookup.
  Color FinalColor() const { return colors[0].second * colors[1].second; }

  // Texture properties; offset and scale of a texture that was never set read (0, 0) and (1, 1).
  const TextureProperty* GetTextureProperty(std::string_view name) const;
  // "_MainTex", the one the shader samples, without a lookup by name (read per drawn strip per frame);
  // null when never set.
  const TextureProperty* MainTexture() const { return mainTexture >= 0 ? &textures[mainTexture].second : nullptr; }
  void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture, std::string path = {});
  Vec2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vec2& offset);
  Vec2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vec2& scale);

 private:
  TextureProperty& TextureSlot(std::string_view name);

  std::string shader{kLitShader};
  bool transparent = false;
  std::vector<std::pair<std::string, Color>> colors;
  std::vector<std::pair<std::string, TextureProperty>> textures;
  int mainTexture = -1;  // index of "_MainTex" in textures
};

// The material asset kind: "<path>.json" holding {"shader": "Waybound/Lit", "transparent": false,
// "_Color": [r,g,b,a], "_TintColor": [r,g,b,a], "_MainTex": "Textures/Arrow",
// "_MainTexOffset": [u,v], "_MainTexScale": [u,v]}, every member optional. None, with the faults logged
// with file and key, when it does not fit (unknown shader, missing texture, bad numbers).
std::shared_ptr<const Material> LoadMaterialAsset(ResourceStore& store, const std::string& path);

}  // namespace engine
