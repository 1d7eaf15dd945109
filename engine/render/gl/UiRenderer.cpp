/*
 * Draws the scene's canvases as textured, tinted triangles on top of whatever the current
 * framebuffer holds. Draw sets the GL state, lays out each root canvas and walks its objects;
 * images and texts become quads in one shared vertex list, which Flush sends whenever the texture
 * changes and once at the end. Glyphs, small pictures and a white block for solid fills share one
 * atlas, filled on demand in CPU memory and uploaded just before a draw call that follows a
 * change. Init has to succeed before Draw does anything, and the GL context must still be current
 * when the renderer is destroyed.
 */
#include "engine/render/gl/UiRenderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Platform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {

// Maps positions from 0..uScreen, origin at the bottom left, to clip space: on a 1280 × 720 screen
// (640, 180) becomes (0, -0.5).
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One formula serves all quads: white texels give the plain vertex colour, glyph texels are white
// with coverage in alpha, and pictures are tinted.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace

// Pictures placed in the atlas carry the atlas's name, so only textures marked as own are deleted
// here and the atlas once after them. The font has to be closed before TTF_Quit.
UiRenderer::~UiRenderer() {
  for (auto& [path, t] : spriteTextures)
    if (t.own) glDeleteTextures(1, &t.name);
  if (atlasTexture) glDeleteTextures(1, &atlasTexture);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (vao) glDeleteVertexArrays(1, &vao);
  if (program) glDeleteProgram(program);
  if (font) TTF_CloseFont(font);
  if (ttfStarted) TTF_Quit();
}

// Fails only when the shader program cannot be built. Without SDL2_ttf or the font it still
// returns true, and images are drawn without texts.
bool UiRenderer::Init(const std::string& fontFile) {
  program = BuildProgram(kVertexShader, kFragmentShader, "UiRenderer");
  if (!program) return false;
  uScreen = glGetUniformLocation(program, "uScreen");
  uTex = glGetUniformLocation(program, "uTex");
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  // The buffer must be bound before the attribute pointers are set, as each pointer records the
  // buffer bound at that moment. The vertex array does not keep the GL_ARRAY_BUFFER binding
  // itself, so Draw binds it again for the uploads.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);

  // The atlas's top-left 2 × 2 texels are white: solid quads sample them and share the text's texture.
  atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
  // Empty texels are transparent white, not transparent black, so filtering at a glyph's edge
  // fades the alpha without darkening the colour.
  for (size_t i = 0; i < atlas.size(); i += 4) atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) atlas[(static_cast<size_t>(y) * kAtlasSize + x) * 4 + 3] = 255;
  // Starts the first row past the white block, with two empty texels between them.
  penX = 4;
  glGenTextures(1, &atlasTexture);
  atlasDirty = true;
  UploadAtlas();

  if (TTF_Init() != 0) {
    Log::Error(std::string("UiRenderer: SDL2_ttf does not start (") + TTF_GetError() + "); texts are not drawn");
  } else {
    ttfStarted = true;
    font = TTF_OpenFont(fontFile.c_str(), kAtlasFontSize);
    if (!font)
      Log::Error("UiRenderer: the font " + fontFile + " cannot be opened (" + TTF_GetError() +
                 "); texts are not drawn. Install fonts-dejavu-core.");
  }
  ready = true;
  return true;
}

// Sends the whole atlas, and only when something was added since the last upload. Leaves the atlas
// bound, so callers bind their own texture afterwards.
void UiRenderer::UploadAtlas() {
  if (!atlasDirty) return;
  atlasDirty = false;
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
  // glTexImage2D replaces only level 0; the smaller levels that the minifying filter reads must be
  // rebuilt from it.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Returns the cached glyph or rasterises it into the atlas. The entry is made before any step that
// can fail, so a failing character is tried once and not again in each frame. The font must be
// open; AddText checks that.
const UiRenderer::Glyph& UiRenderer::GlyphFor(uint32_t cp) {
  auto it = glyphs.find(cp);
  if (it != glyphs.end()) return it->second;
  Glyph& g = glyphs[cp];
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, cp, &minX, &maxX, &minY, &maxY, &advance) != 0) return g;
  g.advance = advance;
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
  if (!rendered) return g;  // e.g. a space: nothing to draw, only the advance
  SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!s) return g;
  const int w = s->w, h = s->h;
  // The atlas is filled in rows from left to right. When the glyph does not fit, the pen goes
  // below the tallest item of the row: with a rowHeight of 30, penY grows by 32.
  if (penX + w + 2 > kAtlasSize) {
    penX = 4;
    penY += rowHeight + 2;
    rowHeight = 0;
  }
  if (w > 0 && h > 0 && penY + h <= kAtlasSize && w + 4 <= kAtlasSize) {
    SDL_LockSurface(s);
    const auto* base = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
      // Rows are pitch bytes apart, not width × 4.
      const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * s->pitch);
      // Only alpha is written, from the top byte of each ARGB pixel; the colour channels are white
      // since Init.
      for (int x = 0; x < w; ++x)
        atlas[(static_cast<size_t>(penY + y) * kAtlasSize + penX + x) * 4 + 3] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(s);
    const float k = 1.0f / kAtlasSize;
    g.u0 = static_cast<float>(penX) * k;
    g.v0 = static_cast<float>(penY) * k;
    g.u1 = static_cast<float>(penX + w) * k;
    g.v1 = static_cast<float>(penY + h) * k;
    g.width = w;
    g.height = h;
    g.valid = true;
    penX += w + 2;
    rowHeight = std::max(rowHeight, h);
    // Marks the change without uploading, so the new glyphs of a whole text share one upload in
    // Flush.
    atlasDirty = true;
  } else if (!atlasFull && w > 0) {
    // Logged once. The glyph keeps its advance, so the characters after it stay in their places.
    atlasFull = true;
    Log::Error("UiRenderer: the glyph atlas is full; further characters are not drawn");
  }
  SDL_FreeSurface(s);
  return g;
}

// Copies a small picture into the atlas with the same pen as the glyphs. Returns false when it is
// too large or no room is left, and x and y are then unset; the caller gives it a texture of its
// own.
bool UiRenderer::PlaceInAtlas(const Texture& texture, int& x, int& y) {
  const int w = texture.Width(), h = texture.Height();
  if (w > kAtlasSpriteLimit || h > kAtlasSpriteLimit) return false;
  // A transparent gutter of two texels keeps neighbours out of the filtered and mipmapped samples.
  const int cellW = w + 4, cellH = h + 4;
  // For a 16 × 16 picture at penX 100 the cell is 20 wide, the pixels start at x = 102 and the pen
  // moves on to 122.
  if (penX + cellW + 2 > kAtlasSize) {
    penX = 4;
    penY += rowHeight + 2;
    rowHeight = 0;
  }
  if (penY + cellH > kAtlasSize) return false;
  x = penX + 2;
  y = penY + 2;
  for (int row = 0; row < h; ++row)
    std::memcpy(&atlas[(static_cast<size_t>(y + row) * kAtlasSize + x) * 4],
                &texture.Pixels()[static_cast<size_t>(row) * w * 4], static_cast<size_t>(w) * 4);
  penX += cellW + 2;
  rowHeight = std::max(rowHeight, cellH);
  atlasDirty = true;
  return true;
}

// Returns the texture to bind and sets uvRect to left, top, right, bottom within it. A sprite's
// texture is loaded on its first use.
unsigned UiRenderer::TextureOf(const Graphic& graphic, Vec4& uvRect) {
  // Default for solid quads: from centre to centre of the white texels, so linear filtering of
  // level 0 mixes in nothing but white.
  uvRect = Vec4(0.5f / kAtlasSize, 0.5f / kAtlasSize, 1.5f / kAtlasSize, 1.5f / kAtlasSize);
  const auto* image = dynamic_cast<const Image*>(&graphic);
  if (!image || !image->GetSprite() || !store) return atlasTexture;
  const Sprite& sprite = *image->GetSprite();
  auto it = spriteTextures.find(sprite.texture);
  if (it == spriteTextures.end()) {
    SpriteTexture t;
    t.texture = LoadTextureAsset(*store, sprite.texture);  // a missing one was logged by the store
    if (t.texture && t.texture->Width() > 0 && t.texture->Height() > 0) {
      // Small pictures share the glyph atlas, so labels and buttons with their texts cost one draw call.
      if (PlaceInAtlas(*t.texture, t.atlasX, t.atlasY)) {
        t.name = atlasTexture;
      } else {
        glGenTextures(1, &t.name);
        t.own = true;
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.texture->Width(), t.texture->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, t.texture->Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      }
    }
    // Failed loads are stored too, so a missing picture is not requested again in each frame.
    it = spriteTextures.emplace(sprite.texture, std::move(t)).first;
  }
  const SpriteTexture& t = it->second;
  // Without a usable picture the white texels stay selected and the image is drawn as a solid
  // rectangle in its colour.
  if (!t.name) return atlasTexture;
  const float tw = static_cast<float>(t.texture->Width()), th = static_cast<float>(t.texture->Height());
  // For a 100 × 200 texture, the rect (10, 20, 30, 40) gives u from 0.1 to 0.4 and v from 0.7 at
  // the top to 0.9 at the bottom.
  const Vec4& r = sprite.rect;
  if (r.z > 0 && r.w > 0) {
    // Sprite rects are in texture pixels from the bottom (as editors give them); texture rows run from the top.
    uvRect = Vec4(r.x / tw, 1 - (r.y + r.w) / th, (r.x + r.z) / tw, 1 - r.y / th);
  } else {
    // A rect without a positive size means the whole texture.
    uvRect = Vec4(0, 0, 1, 1);
  }
  if (t.own) return t.name;
  const float k = 1.0f / kAtlasSize;
  // Moves the picture's coordinates to its place in the atlas: with atlasX 102 and a width of 16,
  // u = 0.5 lands on texel 110.
  uvRect = Vec4((static_cast<float>(t.atlasX) + uvRect.x * tw) * k, (static_cast<float>(t.atlasY) + uvRect.y * th) * k,
                (static_cast<float>(t.atlasX) + uvRect.z * tw) * k, (static_cast<float>(t.atlasY) + uvRect.w * th) * k);
  return atlasTexture;
}

// Adds two triangles to the batch. A change of texture first draws what is queued, so quads reach
// the screen in the order they were added; with the depth test off, that order decides what covers
// what.
void UiRenderer::Quad(unsigned texture, const Vec2& origin, const Vec2& ex, const Vec2& ey, const Vec4& local,
                      const Vec4& uv, const Color& color) {
  if (texture != batchTexture) {
    Flush();
    batchTexture = texture;
  }
  // local: x0, y0, x1, y1 in the widget's units (y up); uv: u0, v0 (top), u1, v1 (bottom).
  auto at = [&](float x, float y) { return origin + ex * x + ey * y; };
  const Vec2 p00 = at(local.x, local.y), p10 = at(local.z, local.y), p11 = at(local.z, local.w), p01 = at(local.x, local.w);
  auto v = [&](const Vec2& p, float u, float vv) {
    vertices.push_back({p.x, p.y, u, vv, color.x, color.y, color.z, color.w});
  };
  // Local y runs up while v runs down, so the bottom corners take uv.w and the top ones uv.y.
  v(p00, uv.x, uv.w);
  v(p10, uv.z, uv.w);
  v(p11, uv.z, uv.y);
  v(p00, uv.x, uv.w);
  v(p11, uv.z, uv.y);
  v(p01, uv.x, uv.y);
}

void UiRenderer::AddImage(const Image& image) {
  const auto* rect = RectOf(image.GetSceneObject());
  if (!rect || image.GetColor().w <= 0) return;
  Vec3 c[4];
  rect->GetWorldCorners(c);
  // Corner 0 is the origin, corner 3 ends the x axis and corner 1 the y axis. Keeping the axes as
  // vectors carries rotation and scale into the quads.
  const Vec2 origin(c[0]), ex = Vec2(c[3]) - Vec2(c[0]), ey = Vec2(c[1]) - Vec2(c[0]);
  Vec4 uv;
  // Has to come before the search in spriteTextures below, because this call loads the picture and
  // makes its entry.
  const unsigned texture = TextureOf(image, uv);
  const float fill = image.FillAmount();
  if (fill <= 0) return;
  const Sprite* sprite = image.GetSprite().get();
  const UiRect own = rect->Rect();
  const auto loaded = sprite ? spriteTextures.find(sprite->texture) : spriteTextures.end();
  if (loaded != spriteTextures.end() && loaded->second.name && sprite->Sliced() && own.size.x > 0 && own.size.y > 0) {
    // Sliced pictures are laid out in widget units; fill cuts the widget, not the picture.
    const auto& t = *loaded->second.texture;
    const Vec2 pixels = sprite->rect.z > 0 && sprite->rect.w > 0 ? Vec2(sprite->rect.z, sprite->rect.w)
                                                                 : Vec2(static_cast<float>(t.Width()), static_cast<float>(t.Height()));
    // At a fill of 0.25 a widget 200 wide is laid out as if it were 50 wide, with its height
    // unchanged.
    const Vec2 size(own.size.x * fill, own.size.y);
    for (const SlicePiece& piece : SliceSprite(uv, pixels, sprite->border, size))
      Quad(texture, origin, ex / own.size.x, ey / own.size.y, piece.local, piece.uv, image.GetColor());
    return;
  }
  // Quad and u range are cut by the same share, so the picture is cropped, not squeezed: at a fill
  // of 0.5, u from 0.2 to 0.6 ends at 0.4 and the left half is covered.
  uv.z = uv.x + (uv.z - uv.x) * fill;
  Quad(texture, origin, ex, ey, Vec4(0, 0, fill, 1), uv, image.GetColor());
}

void UiRenderer::AddText(const Text& text) {
  const auto* rect = RectOf(text.GetSceneObject());
  if (!rect || !font || text.GetText().empty() || text.GetColor().w <= 0) return;
  const UiRect own = rect->Rect();
  // The axes below are divided by this size, so it must not be zero.
  if (own.size.x <= 0 || own.size.y <= 0) return;
  Vec3 c[4];
  rect->GetWorldCorners(c);
  // Per widget unit along each axis, so scaled or rotated widgets carry their text with them.
  const Vec2 origin(c[0]), ex = (Vec2(c[3]) - Vec2(c[0])) / own.size.x, ey = (Vec2(c[1]) - Vec2(c[0])) / own.size.y;
  // Asking for the advances already rasterises new characters into the atlas, before any quad of
  // this text is queued.
  const TextLayout laid = LayOutText(text, own.size, kAtlasFontSize, static_cast<float>(TTF_FontLineSkip(font)),
                                     [this](uint32_t cp) { return static_cast<float>(GlyphFor(cp).advance); });
  const float k = laid.scale;  // widget units per atlas pixel
  // Glyph quads first (they may grow the atlas), then the upload, then the draw. The outline is the
  // glyphs in the outline colour at eight offsets, under the text.
  const Color& outline = text.OutlineColor();
  const float ow = text.OutlineWidth();
  const bool outlined = outline.w > 0 && ow > 0;
  static constexpr float kRing[8][2] = {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {-0.7071f, 0.7071f},
                                        {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
  // Passes 0 to 7 draw the outline copies and pass 8 the text itself, so a text without an outline
  // starts at 8.
  for (int pass = outlined ? 0 : 8; pass <= 8; ++pass) {
    // The offsets lie on a circle: a width of 2 moves the straight copies by 2 and the diagonal
    // ones by about 1.41 on each axis.
    const float dx = pass < 8 ? kRing[pass][0] * ow : 0, dy = pass < 8 ? kRing[pass][1] * ow : 0;
    const Color& tint = pass < 8 ? outline : text.GetColor();
    for (const TextLayout::Glyph& placed : laid.glyphs) {
      // A glyph's surface spans the font's whole height from the line's top.
      const Glyph& g = GlyphFor(placed.codepoint);
      // y runs up, so the height is taken off the top: with k = 0.5, a glyph 40 texels high placed
      // at top 100 reaches down to 80.
      if (g.valid)
        Quad(atlasTexture, origin, ex, ey,
             Vec4(placed.x + dx, placed.top - static_cast<float>(g.height) * k + dy,
                  placed.x + static_cast<float>(g.width) * k + dx, placed.top + dy),
             Vec4(g.u0, g.v0, g.u1, g.v1), tint);
    }
  }
}

// Goes depth first, an object's own widgets before its children, so children cover their parents
// and later siblings cover earlier ones. An inactive object ends the walk for its whole subtree.
void UiRenderer::Walk(const SceneObject& object) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    // Both types are final: their type_info address finds them without a cast per component.
    if (IsExactly<Image>(*c)) AddImage(static_cast<const Image&>(*c));
    else if (IsExactly<Text>(*c)) AddText(static_cast<const Text&>(*c));
  }
  for (const Transform* child : object.GetTransform().Children()) Walk(child->GetSceneObject());
}

// Draws the queued vertices in one call. Relies on the program, vertex array and buffer that Draw
// has bound.
void UiRenderer::Flush() {
  if (vertices.empty()) return;
  // Must come before the bind below, because an upload leaves the atlas bound in place of the
  // batch's texture.
  UploadAtlas();
  glBindTexture(GL_TEXTURE_2D, batchTexture);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++drawCalls;
  vertices.clear();
}

// Draws the canvases in the order of the list, later ones over earlier ones. Before a successful
// Init or with an empty screen it only resets the count of draw calls.
void UiRenderer::Draw(const Scene& scene, int width, int height) {
  drawCalls = 0;
  if (!ready || width <= 0 || height <= 0) return;
  screenWidth = width;
  screenHeight = height;
  const std::vector<Canvas*> canvases = DrawnRootCanvases(scene);

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5 over 1
  // gives 0.5 + 0.5 = 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program);
  glUniform2f(uScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  batchTexture = atlasTexture;
  for (Canvas* canvas : canvases) {
    canvas->Layout();  // widgets moved by this frame's updates and tweens
    Walk(canvas->GetSceneObject());
  }
  // Quad flushes only on a change of texture, so the last batch is still waiting here.
  Flush();
  glBindVertexArray(0);
  // Depth writes must be on again before the next frame, as glClear leaves the depth buffer
  // untouched while they are masked.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Acts only in the render phase and only when the scene has a platform. The size is read anew each
// time, so a resized window is followed without further calls.
void UiRenderSystem::OnFrame(FramePhase phase) {
  if (phase != FramePhase::Render || !scene.GetPlatform()) return;
  renderer.Draw(scene, scene.GetPlatform()->ScreenWidth(), scene.GetPlatform()->ScreenHeight());
}

}  // namespace engine
