#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Canvas;
class Graphic;
class ResourceStore;
class Texture;

// The screen-space pass over the scene's canvases, drawn over the 3D frame: images as quads (their
// sprite's picture when its texture loads, a solid colour otherwise) and texts from a glyph atlas of
// one TrueType font (white glyphs tinted by the text's colour). Root canvases by sort order, widgets
// in scene order; runs of widgets that share a texture cost one draw call (small sprite pictures are
// copied into the glyph atlas, so texts and icons share it). Needs a current GLES 3
// context for its whole life.
class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Compiles the shader. False, with the reason logged, when the context cannot run it. A font that
  // cannot be opened is reported once; the pass then draws no text.
  bool Init(const std::string& fontFile);
  bool HasFont() const { return font != nullptr; }
  // Sprite textures are looked up here (none: images draw as solid colours).
  void SetStore(ResourceStore* value) { store = value; }

  void Draw(const Scene& scene, int width, int height);
  int DrawCalls() const { return drawCalls; }

  // Glyph pixels are rendered at this size and scaled to the text's size on screen.
  static constexpr int kAtlasFontSize = 48;

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
  };
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int minX = 0, maxY = 0, width = 0, height = 0, advance = 0;
    bool valid = false;
  };
  // The picture the next quads use; a change flushes the batch.
  unsigned TextureOf(const Graphic& graphic, Vec4& uvRect);
  void Walk(const SceneObject& object);
  void AddImage(const class Image& image);
  void AddText(const class Text& text);
  void Quad(unsigned texture, const Vec2& origin, const Vec2& ex, const Vec2& ey, const Vec4& local,
            const Vec4& uv, const Color& color);
  void Flush();
  const Glyph& GlyphFor(uint32_t codepoint);
  void UploadAtlas();

  ResourceStore* store = nullptr;
  TTF_Font* font = nullptr;
  bool ttfStarted = false;
  unsigned program = 0, vao = 0, vbo = 0;
  int uScreen = -1, uTex = -1;
  unsigned atlasTexture = 0;
  static constexpr int kAtlasSize = 1024;
  std::vector<uint8_t> atlas;  // RGBA, rows from the top
  int penX = 2, penY = 0, rowHeight = 0;
  bool atlasDirty = false, atlasFull = false;
  std::unordered_map<uint32_t, Glyph> glyphs;
  struct SpriteTexture {
    std::shared_ptr<const Texture> texture;
    unsigned name = 0;  // the atlas, or a texture of its own when own
    bool own = false;
    int atlasX = 0, atlasY = 0;  // texel of the picture's top-left corner in the atlas
  };
  // Copies a small picture into the atlas; false when it is too big or the atlas has no room.
  bool PlaceInAtlas(const Texture& texture, int& x, int& y);
  // Big enough for the label sheet, whose pictures every building label draws.
  static constexpr int kAtlasSpriteLimit = 512;
  std::unordered_map<std::string, SpriteTexture> spriteTextures;
  std::vector<Vertex> vertices;
  unsigned batchTexture = 0;
  int drawCalls = 0;
  int screenWidth = 1, screenHeight = 1;
  bool ready = false;
};

// Runs the UI pass in the render phase; add it after the RenderSystem so it draws over the 3D frame.
class UiRenderSystem : public SceneSystem {
 public:
  UiRenderSystem(Scene& scene, UiRenderer& renderer) : scene(scene), renderer(renderer) {}
  void OnFrame(FramePhase phase) override;

 private:
  Scene& scene;
  UiRenderer& renderer;
};

}  // namespace engine
