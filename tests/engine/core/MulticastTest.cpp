/*
 * Tests Multicast, an ordered list of callbacks, and the bindings it holds: call order, what
 * counts as the same handler, changes made while the list is being invoked, receivers that get
 * destroyed, and gated bindings. Listener and Probe are components that append to storage owned by
 * the test, so a whole Invoke can be compared as one sequence. In the table of changes, the first
 * call of a chosen handler edits the list in the middle of an Invoke, and a second Invoke then
 * shows what is left.
 */
#include "engine/core/Multicast.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::Multicast;

struct Listener : engine::Component {
  // Has to be set before a handler runs, since A and B write through it unchecked; Make does so.
  std::vector<std::string>* out = nullptr;
  std::string tag;
  void A(int v) { out->push_back(tag + "A" + std::to_string(v)); }
  void B(int v) { out->push_back(tag + "B" + std::to_string(v)); }
};
// Lets a base-class operation be bound through a derived pointer.
struct Derived : Listener {};

struct MulticastTest : ::testing::Test {
  engine::Scene scene;
  std::vector<std::string> calls;
  template <class T = Listener>
  T* Make(const std::string& tag) {
    auto* l = scene.CreateObject(tag)->AddComponent<T>();
    l->out = &calls;
    l->tag = tag;
    return l;
  }
};

TEST_F(MulticastTest, SubscriptionOrderDuplicatesAndUnsubscribeMostRecent) {
  Multicast<int> list;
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

TEST_F(MulticastTest, IdentityIsObjectPlusOperationOrThePlainFunctionsCopies) {
  Multicast<int> list;
  auto* d = Make<Derived>("d");
  list.Subscribe(d, &Listener::A);                            // base operation through the derived object
  list.Unsubscribe(static_cast<Listener*>(d), &Listener::A);  // same object, same operation
  EXPECT_EQ(list.Count(), 0u);
  list.Subscribe(d, &Listener::A);
  list.Unsubscribe(d, &Listener::B);  // same object, other operation
  list.Unsubscribe(Make("e"), &Listener::A);  // other object, same operation
  EXPECT_EQ(list.Count(), 1u);

  const Multicast<int>::Handler plain = [this](int v) { calls.push_back("plain" + std::to_string(v)); };
  list.Subscribe(plain);
  // Same code and captures, but a separately built function, so nothing is removed; the copy of
  // plain below does match.
  list.Unsubscribe([this](int v) { calls.push_back("plain" + std::to_string(v)); });  // another function
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"dA1", "plain1"}));
  const Multicast<int>::Handler copy = plain;
  list.Unsubscribe(copy);
  EXPECT_EQ(list.Count(), 1u);
  list.Subscribe(nullptr);  // empty handlers are not kept
  list.Subscribe(static_cast<Listener*>(nullptr), &Listener::A);
  EXPECT_EQ(list.Count(), 1u);
}

// Handlers that change the list they are called from. Each handler records its letter when called;
// the first call of `actor` then makes the change.
struct Probe : engine::Component {
  std::string* out = nullptr;
  std::function<void()> change;
  char actor = 0;
  void Hit(char c) {
    *out += c;
    // change is emptied before it is called, so it runs once, and a change that invokes the list
    // again does not recurse into itself. This also leaves the member free for a running change to
    // install the next one.
    if (c == actor && change) std::exchange(change, nullptr)();
  }
  void A() { Hit('A'); }
  void B() { Hit('B'); }
  void C() { Hit('C'); }
};

struct ChangeCase {
  const char* what;
  std::string subscribed;
  char actor;
  // Gets the list, a function that binds a handler by its letter, and the probe, so that a change
  // can arm a further one.
  std::function<void(Multicast<>&, const std::function<engine::Action(char)>&, Probe&)> change;
  std::string first;   // calls of the Invoke during which the change is made
  std::string second;  // calls of the next Invoke
};

TEST(Multicast, ChangesDuringInvokeApplyFromTheNextInvokeAndRemovalsAtOnce) {
  using Op = std::function<engine::Action(char)>;
  const std::vector<ChangeCase> cases = {
      {"unsubscribing a handler not reached yet skips it", "AB", 'A',
       [](Multicast<>& l, const Op& op, Probe&) { l.Unsubscribe(op('B')); }, "A", "A"},
      {"unsubscribing a handler that already ran", "AB", 'B',
       [](Multicast<>& l, const Op& op, Probe&) { l.Unsubscribe(op('A')); }, "AB", "B"},
      {"a handler unsubscribing itself", "AB", 'A', [](Multicast<>& l, const Op& op, Probe&) { l.Unsubscribe(op('A')); },
       "AB", "B"},
      {"the most recent occurrence goes, even when not reached", "ABA", 'A',
       [](Multicast<>& l, const Op& op, Probe&) { l.Unsubscribe(op('A')); }, "AB", "AB"},
      {"a handler subscribed runs from the next invoke", "A", 'A',
       [](Multicast<>& l, const Op& op, Probe&) { l.Subscribe(op('B')); }, "A", "AB"},
      {"subscribed and unsubscribed again within the invoke", "AC", 'A',
       [](Multicast<>& l, const Op& op, Probe&) {
         l.Subscribe(op('B'));
         l.Unsubscribe(op('B'));
       },
       "AC", "AC"},
      {"a duplicate subscribed during the invoke is the one unsubscribed", "AB", 'A',
       [](Multicast<>& l, const Op& op, Probe&) {
         // The list is briefly A, B, B; removing the latest B leaves the first one still due in
         // this invoke.
         l.Subscribe(op('B'));
         l.Unsubscribe(op('B'));
       },
       "AB", "AB"},
      {"clear skips the rest", "ABC", 'A', [](Multicast<>& l, const Op&, Probe&) { l.Clear(); }, "A", ""},
      {"clear, then subscribe", "AB", 'A',
       [](Multicast<>& l, const Op& op, Probe&) {
         // C arrives after the clear and so stays in the list, but as a new handler it waits for
         // the next invoke.
         l.Clear();
         l.Subscribe(op('C'));
       },
       "A", "C"},
      {"a nested invoke runs the list as it stands", "ABC", 'A',
       [](Multicast<>& l, const Op& op, Probe&) {
         // A from the outer invoke, A and B from the nested one, then B as the outer one resumes:
         // AABB. C is gone for both.
         l.Unsubscribe(op('C'));
         l.Invoke();
       },
       "AABB", "AB"},
      {"handlers subscribed before a nested invoke run in it, not in the outer one", "AB", 'A',
       [](Multicast<>& l, const Op& op, Probe&) {
         // The nested invoke starts after C was added and gives ABC; the outer one resumes with B
         // and stops there: A, ABC, B.
         l.Subscribe(op('C'));
         l.Invoke();
       },
       "AABCB", "ABC"},
      {"a removal inside a nested invoke holds in the outer one", "ABC", 'A',
       [](Multicast<>& l, const Op& op, Probe& p) {
         // Re-arms the probe so that B, reached inside the nested invoke, removes C. Neither
         // invoke has reached C by then, so both skip it.
         p.actor = 'B';
         p.change = [&l, op] { l.Unsubscribe(op('C')); };
         l.Invoke();
       },
       "AABB", "AB"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Scene scene;
    auto* probe = scene.CreateObject("P")->AddComponent<Probe>();
    std::string calls;
    probe->out = &calls;
    // Builds a fresh binding on each call. Unsubscribing with it still works because the object
    // and the member function decide the match.
    const Op op = [probe](char name) {
      void (Probe::*m)() = name == 'A' ? &Probe::A : name == 'B' ? &Probe::B : &Probe::C;
      return engine::Action::Bind(probe, m);
    };
    Multicast<> list;
    for (char name : c.subscribed) list.Subscribe(op(name));
    probe->actor = c.actor;
    probe->change = [&] { c.change(list, op, *probe); };
    list.Invoke();
    EXPECT_EQ(calls, c.first);
    calls.clear();
    list.Invoke();
    EXPECT_EQ(calls, c.second);
    // Each handler adds one letter and no change is left to run, so the length of the second
    // invoke's calls is also the list's size.
    EXPECT_EQ(list.Count(), c.second.size());
  }
}

// The list's storage grows while a plain handler runs; the handler's own state must stay usable.
TEST(Multicast, APlainHandlerMayGrowItsOwnListAndUseItsStateAfterwards) {
  Multicast<> list;
  std::vector<std::string> seen;
  const std::string label = "grower";
  // label is captured by copy and lives inside the handler. If growing the list moved or freed the
  // running handler, the push_back after the loop would read dead memory.
  list.Subscribe([&list, &seen, label] {
    for (int i = 0; i < 64; ++i) list.Subscribe([] {});
    seen.push_back(label);
  });
  list.Invoke();
  EXPECT_EQ(seen, std::vector<std::string>{"grower"});
  // The grower itself plus the 64 handlers it added.
  EXPECT_EQ(list.Count(), 65u);
}

TEST_F(MulticastTest, ADestroyedReceiverIsNeverCalled) {
  Multicast<int> list;
  auto* x = Make("x");
  auto* y = Make("y");
  list.Subscribe(x, &Listener::A);
  list.Subscribe(y, &Listener::A);
  // Held outside the list, to show that a binding checks its receiver without the list's help.
  const engine::Callback<int> lone = engine::Callback<int>::Bind(x, &Listener::B);
  scene.Destroy(&x->GetSceneObject());
  list.Invoke(4);  // destruction is carried out at the end of the frame
  EXPECT_EQ(calls, (std::vector<std::string>{"xA4", "yA4"}));
  calls.clear();
  scene.FlushDestroyed();
  list.Invoke(5);
  lone(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"yA5"}));
}

struct Guarded : Listener {
  bool open = false;
  bool Open() const { return open; }
};

TEST_F(MulticastTest, AGatedBindingRunsOnlyWhileItsGateSaysYes) {
  auto* g = Make<Guarded>("g");
  const auto call = engine::Callback<int>::Bind<&Guarded::Open>(g, &Listener::A);
  // The gate is asked at each call, not when binding: the same callback does nothing while open is
  // false and runs once it is true.
  call(1);
  g->open = true;
  call(2);
  EXPECT_EQ(calls, std::vector<std::string>{"gA2"});
  EXPECT_TRUE(call == engine::Callback<int>::Bind(g, &Listener::A)) << "the gate is no part of the identity";
}

}  // namespace
