#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/shell/CollisionEvent.h"
#include "game/shell/Multicast.h"
#include "game/shell/RegisterShellPhysics.h"
#include "game/shell/TriggerEvent.h"

using namespace engine;

namespace {

struct Listener : Component {
  std::vector<std::string>* out = nullptr;
  std::string tag;
  void A(int v) { out->push_back(tag + "A" + std::to_string(v)); }
  void B(int v) { out->push_back(tag + "B" + std::to_string(v)); }
};
struct Derived : Listener {};

struct MulticastTest : ::testing::Test {
  Scene scene;
  std::vector<std::string> calls;
  Listener* Make(const std::string& tag) {
    auto* l = scene.CreateObject(tag)->AddComponent<Listener>();
    l->out = &calls;
    l->tag = tag;
    return l;
  }
};

TEST_F(MulticastTest, SubscriptionOrderDuplicatesAndUnsubscribeMostRecent) {
  game::Multicast<int> list;
  auto* x = Make("x");
  auto* y = Make("y");
  list.Invoke(0);  // empty: nothing happens
  EXPECT_TRUE(calls.empty());
  list.Subscribe(x, &Listener::A);
  list.Subscribe(y, &Listener::A);
  list.Subscribe(x, &Listener::B);
  list.Subscribe(x, &Listener::A);
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"xA1", "yA1", "xB1", "xA1"}));
  calls.clear();
  list.Unsubscribe(x, &Listener::A);  // the most recent x.A goes; the first stays in front
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"xA2", "yA2", "xB2"}));
  calls.clear();
  list.Unsubscribe(y, &Listener::B);  // never subscribed: no change
  list.Unsubscribe(Make("z"), &Listener::A);
  list.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"xA3", "yA3", "xB3"}));
  EXPECT_EQ(list.Count(), 3u);
}

TEST_F(MulticastTest, IdentityIsObjectPlusOperationAcrossBaseMethods) {
  game::Multicast<int> list;
  auto* d = scene.CreateObject("d")->AddComponent<Derived>();
  d->out = &calls;
  d->tag = "d";
  list.Subscribe(d, &Listener::A);                      // base operation through the derived object
  list.Unsubscribe(static_cast<Listener*>(d), &Listener::A);  // same object, same operation
  EXPECT_EQ(list.Count(), 0u);
  list.Subscribe(d, &Listener::A);
  list.Unsubscribe(d, &Listener::B);  // same object, other operation
  EXPECT_EQ(list.Count(), 1u);
}

struct SelfRemover : Component {
  game::Multicast<int>* list = nullptr;
  std::vector<std::string>* out = nullptr;
  void First(int) {
    out->push_back("first");
    list->Unsubscribe(this, &SelfRemover::Second);
    list->Subscribe(this, &SelfRemover::Late);
  }
  void Second(int) { out->push_back("second"); }
  void Late(int) { out->push_back("late"); }
};

TEST_F(MulticastTest, ChangesDuringInvokeApplyToLaterHandlersAndNextInvoke) {
  game::Multicast<int> list;
  auto* r = scene.CreateObject("r")->AddComponent<SelfRemover>();
  r->list = &list;
  r->out = &calls;
  list.Subscribe(r, &SelfRemover::First);
  list.Subscribe(r, &SelfRemover::Second);
  list.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  list.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(MulticastTest, DestroyedSubscriberIsSkipped) {
  game::Multicast<int> list;
  auto* x = Make("x");
  auto* y = Make("y");
  list.Subscribe(x, &Listener::A);
  list.Subscribe(y, &Listener::A);
  scene.Destroy(&x->GetSceneObject());
  scene.FlushDestroyed();
  list.Invoke(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"yA5"}));
}

// Counts what a relay hands over.
struct Watcher : Component {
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
  unit->AddComponent<Rigidbody>()->SetIsKinematic(true);

  world.Step(0.02f);  // no subscriber yet: reports are dropped
  relay->TriggerStayHandler.Subscribe(watcher, &Watcher::Stay);
  relay->TriggerExitHandler.Subscribe(watcher, &Watcher::Exit);
  relay->TriggerEnterHandler.Subscribe(watcher, &Watcher::Enter);
  relay->TriggerEnterHandler.Subscribe(watcher, &Watcher::Enter);
  unit->GetTransform().SetPosition({0.5f, 0, 0});
  for (int i = 0; i < 4; ++i) world.Step(0.02f);
  unit->GetTransform().SetPosition({3, 0, 0});
  world.Step(0.02f);
  world.Step(0.02f);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"enter:Unit", "enter:Unit", "stay:Unit", "stay:Unit",
                                                     "stay:Unit", "exit:Unit"}));
}

TEST(CollisionEventRelay, ForwardsSolidContacts) {
  Scene scene;
  AddPhysics(scene);
  auto* ground = scene.CreateObject("Ground");
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  auto* relay = ground->AddComponent<game::CollisionEvent>();
  auto* watcher = ground->AddComponent<Watcher>();
  relay->CollisionEnterHandler.Subscribe(watcher, &Watcher::Hit);
  auto* body = scene.CreateObject("Body");
  body->GetTransform().SetPosition({0, 1, 0});
  body->AddComponent<SphereCollider>();
  body->AddComponent<Rigidbody>();
  for (int i = 0; i < 100; ++i) scene.RunFrame(0.02f);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"hit:Body"}));
}

TEST(ShellPhysicsRegistration, RegistersBothRelays) {
  ComponentRegistry reg;
  game::RegisterShellPhysicsComponents(reg);
  EXPECT_TRUE(reg.Find("TriggerEvent"));
  EXPECT_TRUE(reg.Find("CollisionEvent"));
}

}  // namespace
