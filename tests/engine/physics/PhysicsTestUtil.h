/*
 * Supplies what the physics tests share: a component that turns the reports it receives into
 * searchable strings, fixed layer settings, and builders that place one-collider objects in a
 * scene. A test builds its objects, adds a Recorder where it wants to listen, runs some steps and
 * then counts log entries. Entries identify the other object by name alone, so objects that share
 * a name cannot be told apart.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

// Writes every report it gets as "enter:Other", "stay:Other", "exit:Other" (collisions: "center:..." etc.).
struct Recorder : engine::Component, engine::ITriggerReceiver, engine::ICollisionReceiver {
  std::vector<std::string> log;
  // Filled only by the collision handlers, so its indices stop matching those of log once trigger
  // reports arrive too.
  std::vector<engine::Collision> collisions;
  void OnTriggerEnter(engine::Collider& o) override { log.push_back("enter:" + o.GetSceneObject().Name()); }
  void OnTriggerStay(engine::Collider& o) override { log.push_back("stay:" + o.GetSceneObject().Name()); }
  void OnTriggerExit(engine::Collider& o) override { log.push_back("exit:" + o.GetSceneObject().Name()); }
  void OnCollisionEnter(const engine::Collision& c) override { Add("center:", c); }
  void OnCollisionStay(const engine::Collision& c) override { Add("cstay:", c); }
  void OnCollisionExit(const engine::Collision& c) override { Add("cexit:", c); }
  void Add(const char* what, const engine::Collision& c) {
    log.push_back(what + c.collider->GetSceneObject().Name());
    collisions.push_back(c);
  }
  // Matches whole entries: "enter:B" does not count "enter:Box".
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : log) n += e == entry;
    return n;
  }
};

inline engine::PhysicsSettings TestSettings() {
  return engine::ParsePhysicsSettings(
      R"({"layers":["Default","A","B","Ground"],"ignore":[["A","B"]]})", "test");
}

// size holds full edge lengths, not half extents: {2, 2, 2} at the origin spans -1 to 1 on each
// axis.
inline engine::SceneObject* MakeBox(engine::Scene& scene, const std::string& name, const engine::Vec3& pos,
                                    const engine::Vec3& size, bool trigger, int layer = 0) {
  auto* o = scene.CreateObject(name);
  o->SetLayer(layer);
  o->GetTransform().SetPosition(pos);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetIsTrigger(trigger);
  return o;
}

inline engine::SceneObject* MakeSphere(engine::Scene& scene, const std::string& name, const engine::Vec3& pos,
                                       float radius, bool trigger) {
  auto* o = scene.CreateObject(name);
  o->GetTransform().SetPosition(pos);
  auto* s = o->AddComponent<engine::SphereCollider>();
  s->SetRadius(radius);
  s->SetIsTrigger(trigger);
  return o;
}

}  // namespace physics_test
