/*
 * Checks the relay components that pass physics reports on to subscribers. Each relay sits on the
 * object with the collider, and a Watcher subscribed to its handlers writes down what arrives. The
 * tests then step the world or run frames and compare the whole list, so order and repeats count
 * as much as presence.
 */
#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/shell/CollisionEvent.h"
#include "game/shell/RegisterShellPhysics.h"
#include "game/shell/TriggerEvent.h"

using namespace engine;

namespace {

// Counts what a relay hands over.
struct Watcher : Component {
  // One list for all handlers, so the order between different reports is checked too.
  std::vector<std::string> seen;
  void Enter(Collider& c) { seen.push_back("enter:" + c.GetSceneObject().Name()); }
  void Stay(Collider& c) { seen.push_back("stay:" + c.GetSceneObject().Name()); }
  void Exit(Collider& c) { seen.push_back("exit:" + c.GetSceneObject().Name()); }
  void Hit(const Collision& c) { seen.push_back("hit:" + c.collider->GetSceneObject().Name()); }
};

TEST(TriggerEventRelay, ForwardsEnterStayEachStepAndExitOnce) {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene);
  auto* root = scene.CreateObject("Tower");
  auto* watcher = root->AddComponent<Watcher>();
  auto* radius = scene.CreateObject("TowerRadius", &root->GetTransform());
  radius->AddComponent<SphereCollider>()->SetIsTrigger(true);
  auto* relay = radius->AddComponent<game::TriggerEvent>();
  auto* unit = scene.CreateObject("Unit");
  unit->GetTransform().SetPosition({3, 0, 0});
  unit->AddComponent<BoxCollider>();
  // Kinematic, so the unit is just where the test puts it.
  unit->AddComponent<Rigidbody>()->SetIsKinematic(true);

  world.Step(0.02f);  // no subscriber yet: reports are dropped
  relay->TriggerStayHandler.Subscribe(watcher, &Watcher::Stay);
  relay->TriggerExitHandler.Subscribe(watcher, &Watcher::Exit);
  relay->TriggerEnterHandler.Subscribe(watcher, &Watcher::Enter);
  // Subscribed twice on purpose: a handler keeps both entries, so one entry is reported twice.
  // Enter is also subscribed last yet arrives first, as the order comes from the physics and not
  // from subscribing.
  relay->TriggerEnterHandler.Subscribe(watcher, &Watcher::Enter);
  unit->GetTransform().SetPosition({0.5f, 0, 0});
  // The first step reports the entry, the other three a stay each.
  for (int i = 0; i < 4; ++i) world.Step(0.02f);
  unit->GetTransform().SetPosition({3, 0, 0});
  world.Step(0.02f);
  // The second step outside adds nothing: the exit is reported once.
  world.Step(0.02f);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"enter:Unit", "enter:Unit", "stay:Unit", "stay:Unit",
                                                     "stay:Unit", "exit:Unit"}));
}

TEST(CollisionEventRelay, ForwardsSolidContacts) {
  Scene scene;
  AddPhysics(scene);
  auto* ground = scene.CreateObject("Ground");
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  // Centred at -0.5 and 1 high, so its top lies at 0, below the falling body.
  ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  auto* relay = ground->AddComponent<game::CollisionEvent>();
  auto* watcher = ground->AddComponent<Watcher>();
  relay->CollisionEnterHandler.Subscribe(watcher, &Watcher::Hit);
  auto* body = scene.CreateObject("Body");
  body->GetTransform().SetPosition({0, 1, 0});
  body->AddComponent<SphereCollider>();
  body->AddComponent<Rigidbody>();
  // 2 s, long enough to fall and come to rest; the lasting contact still gives one hit.
  for (int i = 0; i < 100; ++i) scene.RunFrame(0.02f);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"hit:Body"}));
}

TEST(ShellPhysicsRegistration, RegistersBothRelays) {
  ComponentRegistry reg;
  // The names looked up below are the text keys the components are registered under.
  game::RegisterShellPhysicsComponents(reg);
  EXPECT_TRUE(reg.Find("TriggerEvent"));
  EXPECT_TRUE(reg.Find("CollisionEvent"));
}

}  // namespace
