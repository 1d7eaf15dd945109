#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Texture.h"

namespace engine {

// The OpenGL ES 3.0 backend: one lit, flat-shaded shader family with "_Color" × "_TintColor" and an
// optional "_MainTex" with offset and scale; instanced draws per mesh batch (model matrix and colour per
// instance); ribbons for lines and trails; particles as instanced camera-facing quads; blob shadows as
// one instanced draw of soft discs. Needs a current GLES 3 context (SdlPlatform makes one) for its
// whole life: destroy it before the context.
class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders and makes the shared buffers. False, with the GL's reasons logged, when the
  // context cannot run them.
  bool Init();

  // Clears and draws the queue into the current framebuffer.
  void Draw(const RenderQueue& queue, const ViewParams& view, const RenderSettings& settings);
  // Draw calls issued by the last Draw.
  int DrawCalls() const { return drawCalls; }

  // The current framebuffer's pixels, rows from the top (call before the buffers are swapped).
  Texture ReadPixels(int width, int height) const;
  // ReadPixels written as a PNG file. False after logging the reason.
  bool Screenshot(const std::string& file, int width, int height) const;

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture> owner;
    unsigned name = 0;
  };
  const GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
  unsigned TextureFor(const std::shared_ptr<const Texture>& texture);
  void MakeInstanceAttributes() const;
  void UploadInstances(const void* data, size_t bytes);
  void ApplyState(const DrawState& state, int mode);
  void ReleaseExpired();
  void DrawInstanced(const std::shared_ptr<const Mesh>& mesh, const std::vector<MeshInstance>& instances);

  unsigned program = 0;
  int uViewProj = -1, uMode = -1, uCamRight = -1, uCamUp = -1, uTexOffset = -1, uTexScale = -1;
  int uLightDir = -1, uLightColor = -1, uAmbient = -1, uUseTex = -1, uTex = -1;
  unsigned instanceVbo = 0;
  // The state ApplyState set last in this frame's Draw.
  struct AppliedState {
    bool valid = false;
    int mode = 0;
    bool textured = false;
    unsigned texture = 0;
    Vec2 offset{0, 0}, scale{1, 1};
    bool blend = false;
  };
  AppliedState applied;
  // The uniforms of every frame as last sent (the program keeps them).
  struct FrameUniforms {
    Mat4 viewProj{1.0f}, invView{1.0f};
    Vec3 light{0, 0, 0}, lightColor{0, 0, 0}, ambient{0, 0, 0};
  };
  FrameUniforms sent;
  bool sentValid = false;
  // The ribbons' constant colour attribute as last set (context state, kept between frames).
  Color ribbonColor{1, 1, 1, 1};
  bool ribbonColorValid = false;
  unsigned ribbonVao = 0, ribbonVbo = 0, ribbonIbo = 0;
  std::shared_ptr<const Mesh> quad, disc;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::vector<MeshInstance> scratch;
  int drawCalls = 0;
  bool ready = false;
  bool reportedDrawError = false;
  static constexpr int kFramesPerErrorCheck = 120;
  int framesSinceErrorCheck = kFramesPerErrorCheck - 1;  // the first frame is checked
};

// Runs the renderer in the scene's render phase with the view the source gives (none: the frame is
// only cleared, e.g. before a camera exists).
class RenderSystem : public SceneSystem {
 public:
  using ViewSource = std::function<std::optional<ViewParams>()>;
  RenderSystem(Scene& scene, GlRenderer& renderer, ViewSource source)
      : scene(scene), renderer(renderer), source(std::move(source)) {
    scene.SetDrawn(true);
  }

  void OnFrame(FramePhase phase) override;
  RenderSettings& Settings() { return settings; }
  const RenderQueue& Queue() const { return queue; }

 private:
  Scene& scene;
  GlRenderer& renderer;
  ViewSource source;
  RenderSettings settings;
  RenderQueue queue;
};

}  // namespace engine
