/*
 * Puts short visual effects into the scene and takes them out again. FeedbackFX::Play loads a
 * template through the scene's resource service, instantiates it, tints it and starts its
 * particles; Refuse adds a ground position and a sound to that. Play keeps no handle on the
 * effect, so its end is left to TimedEffect, which schedules the removal of its own object when it
 * starts.
 */
#include "game/shell/FeedbackFX.h"

#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenRunner.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "game/shell/Tools.h"

namespace game {

void FeedbackFX::Refuse(const engine::Component& by, engine::Transform* parent, const engine::Vec3& point) {
  engine::Scene& scene = by.GetScene();
  Play(scene, kRefusedMark, parent, InFrontOf(scene, point));
  GameContext::Of(by)->AudioSvc->PlayUiAudio(PathDefine::WayRefusedMusic);
}

engine::SceneObject* FeedbackFX::Play(engine::Scene& scene, const char* path, engine::Transform* parent,
                                      const engine::Vec3& position, const engine::Color* tint) {
  ResSvc* res = GameContext::Of(scene)->ResSvc.Get();
  // Asked before LoadTemplate, which caches even a miss; asked afterwards, the path would look
  // known and a missing template would go unreported.
  const bool firstTime = !res->TemplateCache().Contains(path);
  // If the count goes from 4 to 5 during the load, the reader has already named the fault and the
  // message below is skipped; if it stays at 4, the template is simply missing.
  const long errorsBefore = engine::Log::ErrorCount();
  const auto tpl = res->LoadTemplate(path, true);  // a miss is cached too: reported once
  if (!tpl) {
    // A broken template (or a texture it needs) was reported by its reader; only a missing one is told here.
    if (firstTime && engine::Log::ErrorCount() == errorsBefore)
      engine::Log::Error(std::string("FeedbackFX: no effect template \"") + path + "\"; play goes on without it");
    return nullptr;
  }
  engine::InstantiateParams params;
  params.parent = parent;
  params.position = position;
  engine::SceneObject* object = tpl->Instantiate(scene, params);
  if (!object) return nullptr;
  std::vector<engine::MeshRenderer*> meshes;
  object->GetComponentsInChildren(meshes);
  std::vector<engine::ParticleSystem*> particles;
  object->GetComponentsInChildren(particles);
  if (tint) {
    for (engine::MeshRenderer* r : meshes) {
      engine::Material& m = r->GetMaterial();
      m.SetMainColor(engine::Color(tint->x, tint->y, tint->z, m.GetMainColor().w));
    }
    for (engine::ParticleSystem* p : particles) p->startColor = engine::Color(tint->x, tint->y, tint->z, p->startColor.w);
  }
  for (engine::ParticleSystem* p : particles) p->Play();
  return object;
}

// Works on the ground plane: for point (2, 3, 0) and a camera at (2, 10, -8), the direction
// flattens to (0, 0, -8) and the result is (2, 0, -1.1).
engine::Vec3 FeedbackFX::InFrontOf(engine::Scene& scene, const engine::Vec3& point) {
  engine::Vec3 ground(point.x, 0, point.z);
  if (const engine::Camera* camera = engine::Camera::Main(scene)) {
    engine::Vec3 towards = camera->GetTransform().Position() - ground;
    towards.y = 0;
    // A camera straight above the point leaves a zero vector, which cannot be normalised; the
    // point's ground position is then returned as it is, as it is without a main camera.
    if (glm::length(towards) > 0.0f) ground += glm::normalize(towards) * kFrontDistance;
  }
  return ground;
}

void TimedEffect::Start() {
  // Out-of-range values are reported and clamped, not refused: -2 becomes 0 and 25 becomes 10. NaN
  // fails both comparisons and ends up as 10, so the removal below still gets a finite delay.
  for (float* value : {&seconds, &growSeconds}) {
    if (*value >= 0 && *value <= kMaxSeconds) continue;
    engine::Log::Error("TimedEffect on \"" + GetSceneObject().Name() + "\": \"" +
                       (value == &seconds ? "seconds" : "growSeconds") + "\" must lie in 0.." +
                       std::to_string(static_cast<int>(kMaxSeconds)));
    *value = *value < 0 ? 0 : kMaxSeconds;
  }
  if (growTo != engine::Vec3(0) && growSeconds > 0)
    if (auto* tweens = GetScene().GetSystem<engine::TweenRunner>()) tweens->Scale(GetTransform(), growTo, growSeconds);
  // The callback holds a Ref instead of a raw pointer because the object may be gone before the
  // delay ends; Get then gives null and nothing is destroyed twice.
  const engine::Ref<engine::SceneObject> self(&GetSceneObject());
  Tools::WaitSecondsDoFunc(this, seconds, [self] {
    if (engine::SceneObject* object = self.Get()) object->GetScene().Destroy(object);
  });
}

void TimedEffect::Reflect(engine::FieldList<TimedEffect>& f) { f.Add("seconds", &TimedEffect::seconds).Add("growTo", &TimedEffect::growTo).Add("growSeconds", &TimedEffect::growSeconds); }

}  // namespace game
