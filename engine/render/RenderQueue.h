#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Ribbon.h"

namespace engine {

class Scene;
class Mesh;
class Material;
class Texture;

// What a frame is drawn from: the camera's matrices (left-handed view, GL clip space) and the
// viewport in pixels. The camera component fills it; tests and tools build it with glm.
struct ViewParams {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  int viewportWidth = 1;
  int viewportHeight = 1;
  Vec3 Position() const { return Vec3(glm::inverse(view)[3]); }
};

// Scene-wide look: one directional light, ambient, background, and the ground height of blob shadows.
struct RenderSettings {
  Vec3 lightDirection = glm::normalize(Vec3(0.4f, -1.0f, 0.6f));  // the way the light travels
  Color lightColor{0.75f, 0.73f, 0.69f, 1};
  Color ambient{0.38f, 0.40f, 0.46f, 1};
  Color clearColor{0.53f, 0.78f, 0.93f, 1};
  float shadowHeight = 0.02f;
  float shadowAlpha = 0.35f;
};

// Texture state of a draw; draws with equal state and mesh share one instanced call.
struct DrawState {
  std::shared_ptr<const Texture> texture;
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  bool transparent = false;
  bool operator==(const DrawState& o) const {
    return texture == o.texture && offset == o.offset && scale == o.scale && transparent == o.transparent;
  }
};

struct MeshInstance {
  Mat4 model{1.0f};
  Color color{1, 1, 1, 1};  // the material's "_Color" × "_TintColor"
};

struct MeshBatch {
  std::shared_ptr<const Mesh> mesh;
  DrawState state;
  std::vector<MeshInstance> instances;
  void Reset() {
    mesh.reset();
    state = DrawState{};
    instances.clear();
  }
};

// Every line and trail drawn with one texture and blending: one draw. Each strip's material colour and
// texture offset and scale are already in its vertices, so state carries neither and color stays white.
struct RibbonDraw {
  DrawState state;
  Color color{1, 1, 1, 1};
  Ribbon ribbon;
  void Reset() {
    state = DrawState{};
    color = Color(1);
    ribbon.Clear();
  }
};

struct ParticleInstance {
  Vec3 position{0, 0, 0};
  float size = 0.1f;
  Color color{1, 1, 1, 1};
};

struct ParticleBatch {
  DrawState state;
  std::vector<ParticleInstance> particles;
  void Reset() {
    state = DrawState{};
    particles.clear();
  }
};

// A frame's entries over storage kept from frame to frame (each entry's own lists too), so that a
// steady frame allocates nothing. Clear drops what the entries hold, not their capacity.
template <class T>
class FrameList {
 public:
  T& Add() {
    if (used == items.size()) items.emplace_back();
    return items[used++];
  }
  void Clear() {
    for (size_t i = 0; i < used; ++i) items[i].Reset();
    used = 0;
  }
  size_t size() const { return used; }
  T& operator[](size_t i) { return items[i]; }
  T* begin() { return items.data(); }
  T* end() { return items.data() + used; }
  std::span<const T> View() const { return {items.data(), used}; }

 private:
  std::vector<T> items;
  size_t used = 0;
};

struct ShadowInstance {
  Vec3 position{0, 0, 0};
  float radius = 0.5f;
};

// The frame's draws, collected without any GL from the scene's RendererList (the renderers enabled on
// active objects, in scene order), grouped so that objects sharing a mesh and a texture state cost one
// draw call whatever their number or colour (the colour travels per instance), and lines and trails
// sharing a texture and blending cost one between them. Built once per frame by the backend.
class RenderQueue {
 public:
  void Build(const Scene& scene, const Vec3& viewPosition);
  void Clear();

  std::span<const MeshBatch> MeshBatches() const { return meshBatches.View(); }
  // One entry per texture and blending, not per line.
  std::span<const RibbonDraw> Ribbons() const { return ribbons.View(); }
  std::span<const ParticleBatch> ParticleBatches() const { return particleBatches.View(); }
  const std::vector<ShadowInstance>& Shadows() const { return shadows; }
  // Draw calls the backend issues for this queue.
  int DrawCallCount() const;

  // Build's working lists, kept with the queue so that a frame allocates nothing.
  struct SeenPair {
    const Mesh* mesh;
    const Material* material;
    size_t batch;
  };

 private:
  FrameList<MeshBatch> meshBatches;
  FrameList<RibbonDraw> ribbons;
  FrameList<ParticleBatch> particleBatches;
  std::vector<ShadowInstance> shadows;
  Ribbon ribbonScratch;
  std::vector<SeenPair> seen;
};

// The material's texture state for "_MainTex" (none when the material is null).
DrawState DrawStateOf(const Material* material);

}  // namespace engine
