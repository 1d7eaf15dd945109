/*
 * Draws a RenderQueue with OpenGL ES 3. RenderSystem builds the queue from the scene in the render
 * phase and hands it to Draw, which goes through opaque meshes, blob shadows, transparent meshes,
 * ribbons and particles in that order, so that the blended draws test against the depth the opaque
 * ones wrote. Meshes and textures are uploaded the first time a draw needs them and released once
 * their owners are gone. Init must succeed before Draw does anything, and the GL calls need the
 * context current.
 */
#include "engine/render/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// The shaders compare uMode with these numbers as literals, so both must change together.
enum Mode { kLit = 0, kUnlit = 1, kParticle = 2 };

// Attribute slots shared by the shader and every vertex array.
enum Attr : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kUv = 3, kModel = 4, kInstanceColor = 8, kPlain = 9 };

// Meshes, shadows, ribbons and particles all pass through this one shader. The instance colour
// tints the vertex colour, and aPlain = 1 takes the rgb tint out again but leaves the instance's
// alpha in effect. On the normals: a scale of 2 along x turns (1, 0, 0) into 2 / 4 = 0.5, the
// direction is right but the length is not, so the fragment shader normalizes.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in float aPlain;  // 1: keeps the vertex colour under any material colour (0 when unset)
uniform mat4 uViewProj;
uniform int uMode;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec2 uTexOffset;
uniform vec2 uTexScale;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec2 vLocal;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world;
  if (uMode == 2) {
    // Particles: the last column carries the centre and the size; the quad faces the camera.
    world = vec4(aModel3.xyz + (uCamRight * aPosition.x + uCamUp * aPosition.y) * aModel3.w, 1.0);
  } else {
    world = model * vec4(aPosition, 1.0);
  }
  // The inverse transpose of rotation x scale, without a matrix inverse per vertex: divide by the
  // squared scales (exact for object transforms, which carry no shear).
  mat3 m = mat3(model);
  vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  vColor = aColor * vec4(mix(aInstanceColor.rgb, vec3(1.0), aPlain), aInstanceColor.a);
  vUv = aUv * uTexScale + uTexOffset;
  vLocal = aUv;
  gl_Position = uViewProj * world;
}
)";

// Only mode 0 is lit. Particles without a texture become soft dots: full alpha up to 0.3 from the
// centre of the quad, half at 0.4, none from 0.5 on, which hides the quad's corners. Fragments
// that are practically invisible are discarded and so write no depth either.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec2 vLocal;
uniform highp int uMode;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uUseTex;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uUseTex) c *= texture(uTex, vUv);
  if (uMode == 0) {
    float d = max(dot(normalize(vNormal), -uLightDir), 0.0);
    c.rgb *= uAmbient + uLightColor * d;
  } else if (uMode == 2 && !uUseTex) {
    c.a *= 1.0 - smoothstep(0.3, 0.5, length(vLocal - vec2(0.5)));
  }
  if (c.a <= 0.003) discard;
  fragColor = c;
}
)";

// One unit wide and centred on the origin, so a particle's size is its full width, not its half
// width. The vertex shader uses only x and y, along the camera's right and up.
std::shared_ptr<const Mesh> MakeQuad() {
  std::vector<MeshVertex> v = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, Color(1), {0, 0}},
                               {{0.5f, -0.5f, 0}, {0, 0, -1}, Color(1), {1, 0}},
                               {{0.5f, 0.5f, 0}, {0, 0, -1}, Color(1), {1, 1}},
                               {{-0.5f, 0.5f, 0}, {0, 0, -1}, Color(1), {0, 1}}};
  return std::make_shared<const Mesh>(std::move(v), std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

// Unit-radius disc on y = 0, dark to 60 % of the radius and fading to clear at the rim: a blob shadow.
std::shared_ptr<const Mesh> MakeDisc() {
  constexpr uint32_t kSegments = 24;
  std::vector<MeshVertex> v = {{{0, 0, 0}, {0, 1, 0}, Color(0, 0, 0, 1), {0.5f, 0.5f}}};
  std::vector<uint32_t> idx;
  for (uint32_t i = 0; i < kSegments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSegments;
    const Vec3 dir(std::cos(a), 0, std::sin(a));
    v.push_back({dir * 0.6f, {0, 1, 0}, Color(0, 0, 0, 1), {0, 0}});
    v.push_back({dir, {0, 1, 0}, Color(0, 0, 0, 0), {0, 0}});
  }
  // Each segment is one triangle from the centre to the inner ring and two for the fading band.
  // Vertex 0 is the centre, followed by an inner and an outer vertex per segment; the modulo
  // closes the circle. Segment 23 has inner 47 and outer 48 and joins back to 1 and 2.
  for (uint32_t i = 0; i < kSegments; ++i) {
    const uint32_t inner = 1 + 2 * i, outer = inner + 1;
    const uint32_t nextInner = 1 + 2 * ((i + 1) % kSegments), nextOuter = nextInner + 1;
    idx.insert(idx.end(), {0u, inner, nextInner, inner, outer, nextOuter, inner, nextOuter, nextInner});
  }
  return std::make_shared<const Mesh>(std::move(v), std::move(idx));
}

}  // namespace

GlRenderer::~GlRenderer() {
  // A renderer that was never initialised can thus be destroyed without a GL context.
  if (!ready) return;
  for (auto& [key, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [key, t] : textures) glDeleteTextures(1, &t.name);
  glDeleteVertexArrays(1, &ribbonVao);
  glDeleteBuffers(1, &ribbonVbo);
  glDeleteBuffers(1, &ribbonIbo);
  glDeleteBuffers(1, &instanceVbo);
  glDeleteProgram(program);
}

bool GlRenderer::Init() {
  // GL keeps errors until they are read. Those left by earlier code are emptied here, or the check
  // at the end of Init would take them for its own.
  while (glGetError() != GL_NO_ERROR) {
  }
  program = BuildProgram(kVertexShader, kFragmentShader, "GlRenderer");
  if (!program) return false;
  // Locations are fixed once the program is linked, so they are looked up once. A name the linker
  // dropped as unused gives -1, which the glUniform calls ignore.
  uViewProj = glGetUniformLocation(program, "uViewProj");
  uMode = glGetUniformLocation(program, "uMode");
  uCamRight = glGetUniformLocation(program, "uCamRight");
  uCamUp = glGetUniformLocation(program, "uCamUp");
  uTexOffset = glGetUniformLocation(program, "uTexOffset");
  uTexScale = glGetUniformLocation(program, "uTexScale");
  uLightDir = glGetUniformLocation(program, "uLightDir");
  uLightColor = glGetUniformLocation(program, "uLightColor");
  uAmbient = glGetUniformLocation(program, "uAmbient");
  uUseTex = glGetUniformLocation(program, "uUseTex");
  uTex = glGetUniformLocation(program, "uTex");

  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &ribbonVao);
  glGenBuffers(1, &ribbonVbo);
  glGenBuffers(1, &ribbonIbo);
  // The vertex array records the attribute pointers and the index buffer binding, so drawing
  // ribbons later needs only this one bind. It does not record the GL_ARRAY_BUFFER binding, which
  // is why Draw binds ribbonVbo again before filling it.
  glBindVertexArray(ribbonVao);
  glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ribbonIbo);
  const auto stride = static_cast<GLsizei>(sizeof(RibbonVertex));
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RibbonVertex, position)));
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RibbonVertex, color)));
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RibbonVertex, uv)));
  glBindVertexArray(0);

  // State no other pass changes, set once: the depth test's function, the winding of front faces (faces
  // wind so that cross(b - a, c - a) points outward; seen through a left-handed view that is clockwise
  // on screen), the sampler's unit, and the constant attributes of ribbons (no normal or model arrays).
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glUseProgram(program);
  glUniform1i(uTex, 0);
  glVertexAttrib3f(kNormal, 0, 1, 0);
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttrib4f(kModel + column, column == 0 ? 1.f : 0.f, column == 1 ? 1.f : 0.f, column == 2 ? 1.f : 0.f,
                     column == 3 ? 1.f : 0.f);
  // Plain meshes in memory: they reach the GPU through MeshFor on their first draw like any other.
  // The renderer holds them, so ReleaseExpired does not drop them.
  quad = MakeQuad();
  disc = MakeDisc();
  const GLenum status = glGetError();
  if (status != GL_NO_ERROR) {
    Log::Error("GlRenderer: GL error " + std::to_string(status) + " while setting up");
    return false;
  }
  // Set last, since Draw and the destructor take it as proof that every object above exists.
  ready = true;
  return true;
}

// Adds the per-instance attributes to the vertex array bound by the caller. Each pointer remembers
// instanceVbo itself, not its contents, so UploadInstances can refill that buffer for every batch
// without touching the vertex arrays again.
void GlRenderer::MakeInstanceAttributes() const {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
  // A mat4 attribute takes four slots of one column each, 16 bytes apart: column 2 lies 32 bytes
  // into the matrix and goes to slot 6.
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(kModel + column);
    glVertexAttribPointer(kModel + column, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshInstance, model) + column * sizeof(Vec4)));
    // Advance once per instance instead of once per vertex.
    glVertexAttribDivisor(kModel + column, 1);
  }
  glEnableVertexAttribArray(kInstanceColor);
  glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshInstance, color)));
  glVertexAttribDivisor(kInstanceColor, 1);
}

// The returned reference is into the cache. An upload ends with no vertex array bound, so the
// caller has to bind gpu.vao itself whether or not the mesh was already there.
const GlRenderer::GpuMesh& GlRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  auto it = meshes.find(mesh.get());
  // The address alone does not identify a mesh: a new one may be allocated where a freed one was.
  // The weak owner tells them apart, and on a mismatch the entry keeps its GL objects and only
  // their contents are replaced.
  if (it != meshes.end() && it->second.owner.lock() == mesh) return it->second;
  if (it == meshes.end()) it = meshes.emplace(mesh.get(), GpuMesh{}).first;
  GpuMesh& gpu = it->second;
  gpu.owner = mesh;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices().size() * sizeof(MeshVertex)),
               mesh->Vertices().data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the vertex array, so this has to come after gpu.vao is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(uint32_t)),
               mesh->Indices().data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(kPlain);
  glVertexAttribPointer(kPlain, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, plain)));
  MakeInstanceAttributes();
  glBindVertexArray(0);
  gpu.indexCount = static_cast<int>(mesh->Indices().size());
  return gpu;
}

// Same scheme as MeshFor, including the owner check against a reused address. An upload leaves the
// texture bound.
unsigned GlRenderer::TextureFor(const std::shared_ptr<const Texture>& texture) {
  auto it = textures.find(texture.get());
  if (it != textures.end() && it->second.owner.lock() == texture) return it->second.name;
  if (it == textures.end()) it = textures.emplace(texture.get(), GpuTexture{}).first;
  GpuTexture& gpu = it->second;
  gpu.owner = texture;
  if (!gpu.name) glGenTextures(1, &gpu.name);
  glBindTexture(GL_TEXTURE_2D, gpu.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->Pixels().data());
  // Must follow the upload of level 0, from which the smaller levels are computed. The minifying
  // filter below reads them; without them the texture would count as incomplete and not sample its
  // image.
  glGenerateMipmap(GL_TEXTURE_2D);
  const GLint wrap = texture->Repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return gpu.name;
}

// The caches hold weak references, so they never keep an asset alive. Called at the end of Draw,
// when no batch of the frame needs the objects any more.
void GlRenderer::ReleaseExpired() {
  // A mesh or texture asset that nobody holds any more gives its GPU objects back.
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // erase returns the next entry; advancing the erased iterator would be invalid.
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

// One call with the batch's bytes: a new store of exactly that size (an orphan, so the GPU may still
// read the last one), not a grown store cleared and then written over in a second call.
void GlRenderer::UploadInstances(const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

// Only what differs from the draw before: in the browser every GL call crosses into JavaScript.
void GlRenderer::ApplyState(const DrawState& state, int mode) {
  // An empty texture, such as one built from a mismatched buffer, is drawn as if there were none.
  const bool textured = state.texture && state.texture->Width() > 0;
  const unsigned texture = textured ? TextureFor(state.texture) : 0;
  // Unlit and particle draws blend whatever the state says. Blended draws are still tested against
  // depth but do not write it, so they cannot hide one another.
  const bool blend = state.transparent || mode != kLit;
  AppliedState& a = applied;
  if (!a.valid || a.mode != mode) glUniform1i(uMode, mode);
  if (!a.valid || a.textured != textured) glUniform1i(uUseTex, textured ? 1 : 0);
  if (textured && (!a.valid || a.texture != texture)) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  if (!a.valid || a.offset != state.offset) glUniform2f(uTexOffset, state.offset.x, state.offset.y);
  if (!a.valid || a.scale != state.scale) glUniform2f(uTexScale, state.scale.x, state.scale.y);
  if (!a.valid || a.blend != blend) {
    if (blend) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
  }
  // An untextured draw leaves the earlier texture bound, so its name is carried over: in the
  // sequence A, none, A the second A needs no bind, only uUseTex.
  a = AppliedState{true, mode, textured, textured ? texture : a.texture, state.offset, state.scale, blend};
}

void GlRenderer::DrawInstanced(const std::shared_ptr<const Mesh>& mesh, const std::vector<MeshInstance>& instances) {
  // Comes before the bind below, since an upload in MeshFor changes the bound vertex array.
  const GpuMesh& gpu = MeshFor(mesh);
  UploadInstances(instances.data(), instances.size() * sizeof(MeshInstance));
  glBindVertexArray(gpu.vao);
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(instances.size()));
  ++drawCalls;
}

void GlRenderer::Draw(const RenderQueue& queue, const ViewParams& view, const RenderSettings& settings) {
  // Reset before the ready check, so a renderer that cannot draw reports no calls.
  drawCalls = 0;
  if (!ready) return;
  glViewport(0, 0, view.viewportWidth, view.viewportHeight);
  glClearColor(settings.clearColor.x, settings.clearColor.y, settings.clearColor.z, 1);
  // glClear obeys the depth mask; with writes off the old depth would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glUseProgram(program);
  // Marks the remembered state as unknown, so the first draw of the frame sends all of it. Texture
  // names also become reusable once ReleaseExpired deletes them, so a name remembered from the
  // last frame would prove nothing.
  applied = AppliedState{};
  // The program keeps its uniforms from frame to frame: only what changed is sent (the camera and the
  // light mostly stand still).
  const FrameUniforms now{view.projection * view.view, glm::inverse(view.view), glm::normalize(settings.lightDirection),
                          Vec3(settings.lightColor), Vec3(settings.ambient)};
  const bool all = !sentValid;
  if (all || now.viewProj != sent.viewProj) glUniformMatrix4fv(uViewProj, 1, GL_FALSE, &now.viewProj[0][0]);
  // The first two columns of the inverse view are the camera's right and up axes in world space,
  // along which particles are spread.
  if (all || now.invView[0] != sent.invView[0]) glUniform3fv(uCamRight, 1, &now.invView[0][0]);
  if (all || now.invView[1] != sent.invView[1]) glUniform3fv(uCamUp, 1, &now.invView[1][0]);
  if (all || now.light != sent.light) glUniform3fv(uLightDir, 1, &now.light[0]);
  if (all || now.lightColor != sent.lightColor) glUniform3fv(uLightColor, 1, &now.lightColor[0]);
  if (all || now.ambient != sent.ambient) glUniform3fv(uAmbient, 1, &now.ambient[0]);
  sent = now;
  sentValid = true;

  glEnable(GL_CULL_FACE);
  // Opaque batches first, with depth writes on, so everything blended later is hidden correctly
  // behind them.
  for (const auto& batch : queue.MeshBatches()) {
    if (batch.state.transparent) continue;
    ApplyState(batch.state, kLit);
    DrawInstanced(batch.mesh, batch.instances);
  }

  if (!queue.Shadows().empty()) {
    glDisable(GL_CULL_FACE);  // flat discs: either side will do
    scratch.clear();
    for (const auto& s : queue.Shadows()) {
      // translate(at) x scale(radius, 1, radius), written out.
      Mat4 m(1.0f);
      // Only x and z come from the object; the height is the same for the whole scene. With radius
      // 0.5 the disc is dark to 0.3 and clear at 0.5, and the default shadowAlpha makes the dark
      // part 0.35 opaque.
      m[0][0] = s.radius;
      m[2][2] = s.radius;
      m[3] = Vec4(s.position.x, settings.shadowHeight, s.position.z, 1);
      scratch.push_back({m, Color(1, 1, 1, settings.shadowAlpha)});
    }
    ApplyState(DrawState{}, kUnlit);
    DrawInstanced(disc, scratch);
    glEnable(GL_CULL_FACE);
  }

  // Drawn in the order the queue gives; nothing is sorted here. They come after the shadows, which
  // therefore show through them.
  for (const auto& batch : queue.MeshBatches()) {
    if (!batch.state.transparent) continue;
    ApplyState(batch.state, kLit);
    DrawInstanced(batch.mesh, batch.instances);
  }

  // Stays off for the ribbons and the particles, whose quads are visible from both sides.
  glDisable(GL_CULL_FACE);
  if (!queue.Ribbons().empty()) {
    glBindVertexArray(ribbonVao);
    for (const auto& r : queue.Ribbons()) {
      ApplyState(r.state, kUnlit);
      // The ribbon vertex array has no instance colour array, so the shader reads this constant
      // attribute. It is context state, not part of the program or the vertex array, and is
      // therefore remembered apart from applied and across frames.
      if (!ribbonColorValid || r.color != ribbonColor) glVertexAttrib4fv(kInstanceColor, &r.color[0]);
      ribbonColor = r.color;
      ribbonColorValid = true;
      glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.ribbon.vertices.size() * sizeof(RibbonVertex)),
                   r.ribbon.vertices.data(), GL_STREAM_DRAW);
      // Goes to ribbonIbo through the vertex array bound before the loop; ApplyState leaves that
      // binding alone.
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.ribbon.indices.size() * sizeof(uint32_t)),
                   r.ribbon.indices.data(), GL_STREAM_DRAW);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.ribbon.indices.size()), GL_UNSIGNED_INT, nullptr);
      ++drawCalls;
    }
  }

  for (const auto& batch : queue.ParticleBatches()) {
    scratch.clear();
    for (const auto& p : batch.particles) {
      Mat4 m(1.0f);
      // Particles reuse the layout of mesh instances. The fourth column carries the centre in xyz
      // and the size in w, which is where the shader looks in mode 2; the rest of the matrix does
      // not affect the position.
      m[3] = Vec4(p.position, p.size);
      scratch.push_back({m, p.color});
    }
    ApplyState(batch.state, kParticle);
    DrawInstanced(quad, scratch);
  }

  glBindVertexArray(0);
  // The last batch was probably a blended one, so depth writes and blending are put back to their
  // defaults for whatever draws next.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  ReleaseExpired();
  // Reported once: a fault that repeats every frame would flood the log. Asked only now and then: in a
  // browser the question waits for the GPU to finish every command sent so far.
  if (++framesSinceErrorCheck < kFramesPerErrorCheck || reportedDrawError) return;
  framesSinceErrorCheck = 0;
  // GL holds an error until asked, so one raised in any frame since the last check is still found
  // here, though not which frame it came from.
  if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
    reportedDrawError = true;
    Log::Error("GlRenderer: GL error " + std::to_string(status) + " while drawing a frame");
  }
}

// Reads the framebuffer bound at the moment, from its lower left corner. A size of zero or less
// gives an empty texture.
Texture GlRenderer::ReadPixels(int width, int height) const {
  if (width <= 0 || height <= 0) return Texture();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<uint8_t> flipped(pixels.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // GL returns the bottom row first, while Texture keeps the top row first: at height 3, output
  // row 0 comes from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[static_cast<size_t>(height - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
  // Blending changes the framebuffer's alpha too: 0.5 drawn over 1 leaves 0.5 * 0.5 + 1 * 0.5 =
  // 0.75. Without this the saved image would be partly see-through.
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return Texture(width, height, std::move(flipped));
}

bool GlRenderer::Screenshot(const std::string& file, int width, int height) const {
  const Texture image = ReadPixels(width, height);
  // Zero width is how ReadPixels reports a size it could not read.
  if (image.Width() == 0) {
    Log::Error(file + ": nothing to capture");
    return false;
  }
  return WritePng(image, file);
}

void RenderSystem::OnFrame(FramePhase phase) {
  if (phase != FramePhase::Render) return;
  const auto view = source ? source() : std::nullopt;
  // Without a camera the emptied queue still goes through Draw, so the screen shows the background
  // and not the last picture. The 1 x 1 viewport of the default view does no harm, as glClear is
  // not limited by the viewport.
  if (!view) {
    queue.Clear();
    renderer.Draw(queue, ViewParams{}, settings);
    return;
  }
  queue.Build(scene, view->Position());
  renderer.Draw(queue, *view, settings);
}

}  // namespace engine
