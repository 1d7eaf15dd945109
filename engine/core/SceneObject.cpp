/*
 * Links an object to its transform's tree and its scene: parent and child lookups go through the
 * transform, while new components and active changes are passed to the scene.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::ParentObject() const {
  Transform* parent = transform->Parent();
  return parent ? &parent->GetSceneObject() : nullptr;
}

void SceneObject::SetLayer(int value) {
  if (value == layer) return;
  layer = value;
  ++transform->version;
}

size_t SceneObject::ChildCount() const { return transform->ChildCount(); }

SceneObject& SceneObject::ChildObject(size_t index) const { return transform->Children()[index]->GetSceneObject(); }

Component* SceneObject::Attach(std::unique_ptr<Component> component, uint8_t hooks) {
  Component* raw = component.get();
  // Owner and hooks are filled in before the scene receives the component; raw stays usable after
  // the move empties the pointer.
  raw->owner = this;
  raw->hooks = hooks;
  components.push_back(std::move(component));
  scene->AttachComponent(*this, *raw);
  return raw;
}

void SceneObject::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  const SceneObject* parent = ParentObject();
  PropagateActive(parent ? parent->activeInHierarchy : true);
}

void SceneObject::PropagateActive(bool parentActive) {
  const bool now = parentActive && activeSelf;
  // Under an inactive parent, SetActive(true) gives false && true = false, so nothing changes and
  // the walk stops here.
  if (now == activeInHierarchy) return;
  activeInHierarchy = now;
  // Index loops: enable and disable hooks may add components or children while we walk.
  for (size_t i = 0; i < components.size(); ++i) {
    Component& c = *components[i];
    if (!now) ++c.timerEpoch;  // leaving the active tree stops its timed callbacks
    scene->RefreshActive(c);
  }
  // Passes the member rather than now, since a hook run above could have switched this object
  // again.
  for (size_t i = 0; i < transform->Children().size(); ++i)
    transform->Children()[i]->GetSceneObject().PropagateActive(activeInHierarchy);
}

}  // namespace engine
