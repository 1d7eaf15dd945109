#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/players/AIPlayerController.h"
#include "game/players/SharedVariables.h"
#include "game/ways/WayStandard.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"

namespace {


constexpr float kFrame = 1.0f / 60;

// The six variables the game hands over, then the given root.
std::string TreeText(const std::string& root) {
  return R"({"variables": [{"name": "AttackDelay", "type": "Float"}, {"name": "MinRD", "type": "Float"},
    {"name": "MaxRD", "type": "Float"}, {"name": "Owner", "type": "SharedPlayController"},
    {"name": "Attacker", "type": "SharedBuilding"}, {"name": "AttackTarget", "type": "SharedBuilding"}],
    "root": )" + root + "}";
}

game::AIData AiSide(std::vector<game::HouseData> houses, float ad = 0, float minRD = 1, float maxRD = 2) {
  game::AIData data;
  data.PT = 1;
  data.PC = 2;
  data.AD = ad;
  data.MinRD = minRD;
  data.MaxRD = maxRD;
  data.H = std::move(houses);
  return data;
}

// A level of one computer player (and whatever else a test adds), collected as the match state does.
class AIWorld {
 public:
  AIWorld() { game::RegisterAllTypes(components, tasks, types); }

  // A computer player from the shipped template; a tree text given replaces the shipped tree before
  // Init, loaded the way the store loads one (a tree that fails to parse comes back refused).
  game::AIPlayerController* AddAI(const game::AIData& data, const std::string* treeText = nullptr,
                                  const std::string& treePath = "ResBehaviors/Test") {
    auto tpl = w.Game().ResSvc->LoadTemplate(game::PathDefine::AI, true);
    engine::InstantiateParams params;
    params.parent = w.levelTF;
    auto* ai = tpl->Instantiate(w.Scene(), params)->GetComponent<game::AIPlayerController>();
    if (treeText) {
      auto asset = engine::BehaviorTreeAsset::Parse(*treeText, treePath, tasks, types);
      ai->GetSceneObject().GetComponent<engine::BehaviorTree>()->SetTree(
          asset ? asset : engine::BehaviorTreeAsset::MakeRefused(treePath));
    }
    ai->Init(data);
    return ai;
  }
  game::PlayerController* AddSide(int pt, int pc, std::vector<game::HouseData> houses) {
    return w.AddSide(pt == 0 ? harness::Driver::Human : harness::Driver::Idle,
                           harness::Side(pt, pc, std::move(houses)));
  }
  engine::SceneObject* PlaceRock(engine::Vec3 at) {
    auto tpl = w.Game().ResSvc->LoadTemplate(game::PathDefine::Obstacle, true);
    engine::InstantiateParams params;
    params.parent = w.levelTF;
    engine::SceneObject* o = tpl->Instantiate(w.Scene(), params);
    engine::Transform& parts = *o->GetTransform().GetChild(0);
    for (size_t i = 0; i < parts.ChildCount(); ++i) {
      parts.GetChild(i)->SetPosition(at);
      parts.GetChild(i)->GetSceneObject().SetActive(i == 0);
    }
    return o;
  }
  // Collects the level and lets colliders settle, as between generation and the start button.
  void Collect() {
    w.level->Init();
    w.Scene().RunFrame(kFrame);
    w.Physics().SyncTransforms();
  }
  // Marks building as already holding a way towards target (the way map is all the search reads).
  void GiveWay(game::Building& building, game::Building& target) {
    auto* way = w.Scene().CreateObject("Way")->AddComponent<game::WayStandard>();
    building.AddWay(target, *way);
  }

  engine::ComponentRegistry components;
  engine::TaskRegistry tasks;
  engine::VariableTypeRegistry types;
  harness::World w;
};

game::Building* Var(const engine::BehaviorTree& tree, const char* name) {
  const engine::Variable* v = tree.FindVariable(name);
  const game::SharedBuilding* b = v ? v->Get<game::SharedBuilding>() : nullptr;
  return b ? b->Get() : nullptr;
}

// One search in a tree made of FindAttackTarget alone: its answer, with the tree's variables as it left them.
struct Search {
  AIWorld& world;
  game::AIPlayerController* ai;
  std::shared_ptr<const engine::BehaviorTreeAsset> asset;

  Search(AIWorld& w, game::AIPlayerController* a) : world(w), ai(a) {
    asset = engine::BehaviorTreeAsset::Parse(TreeText(R"({"type": "FindAttackTarget"})"), "test/Search", w.tasks,
                                             w.types);
  }
  engine::BehaviorTree& Tree() { return *ai->behaviorTree.Get(); }
  bool Run() {
    Tree().SetTree(asset);
    Tree().SetVariable("Owner", game::SharedPlayController(ai));
    Tree().SetEnabled(true);
    world.w.Scene().RunFrame(kFrame);
    EXPECT_TRUE(Tree().IsComplete());
    return Tree().Status() == engine::TaskStatus::Success;
  }
};

TEST(FindAttackTarget, WeakestReachableTargetThenFirstFitAttacker) {
  AIWorld world;
  // Attacker at level 30: stage 3, three way slots.
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 30, 50)}));
  auto* other = world.AddSide(2, 4, {harness::House({-6, 0, 6}, 12, 30), harness::House({0, 0, 6}, 3, 30),
                                     harness::House({6, 0, 6}, 7, 30)});
  world.Collect();
  game::Building* attacker = ai->OwnBuildings()[0].Get();
  game::Building* twelve = other->OwnBuildings()[0].Get();
  game::Building* three = other->OwnBuildings()[1].Get();
  game::Building* seven = other->OwnBuildings()[2].Get();
  Search search(world, ai);

  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "Attacker"), attacker);
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), three);

  // Each way already laid moves the choice on to the next weakest, until the slots are used up.
  world.GiveWay(*attacker, *three);
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), seven);
  world.GiveWay(*attacker, *seven);
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), twelve);
  world.GiveWay(*attacker, *twelve);
  EXPECT_EQ(attacker->RemainWayNum(), 0);
  EXPECT_FALSE(search.Run());
  // A failed search leaves the variables as they were (here: the fresh tree's empty ones).
  EXPECT_EQ(Var(search.Tree(), "Attacker"), nullptr);
}

TEST(FindAttackTarget, BlockedWeakestGivesTheNextWeakest) {
  AIWorld world;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 30, 50)}));
  auto* other = world.AddSide(2, 4, {harness::House({-6, 0, 6}, 12, 30), harness::House({0, 0, 6}, 3, 30),
                                     harness::House({6, 0, 6}, 7, 30)});
  world.PlaceRock({0, 0, 3});  // on the line to the level-3 building only
  world.Collect();
  Search search(world, ai);
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "Attacker"), ai->OwnBuildings()[0].Get());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), other->OwnBuildings()[2].Get());
}

TEST(FindAttackTarget, AttackerSkipsFullBlockedAndAlreadyLaid) {
  AIWorld world;
  // Own buildings in ownership order: full (level 0, one slot, used), blocked, has a way, then free.
  auto* ai = world.AddAI(AiSide({harness::House({-6, 0, 0}, 0, 30), harness::House({-2, 0, 0}, 20, 30),
                                 harness::House({2, 0, 0}, 20, 30), harness::House({6, 0, 0}, 20, 30)}));
  auto* human = world.AddSide(0, 0, {harness::House({0, 0, 8}, 5, 30), harness::House({-12, 0, -8}, 9, 30)});
  world.PlaceRock({-1.6f, 0, 2});  // between the second own building and the target
  world.Collect();
  const auto& own = ai->OwnBuildings();
  game::Building* target = human->OwnBuildings()[0].Get();
  world.GiveWay(*own[0].Get(), *human->OwnBuildings()[1].Get());
  world.GiveWay(*own[2].Get(), *target);
  ASSERT_EQ(own[0]->RemainWayNum(), 0);
  ASSERT_TRUE(own[1]->IsBlock(*target));
  Search search(world, ai);
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), target);
  EXPECT_EQ(Var(search.Tree(), "Attacker"), own[3].Get());
}

TEST(FindAttackTarget, NeutralAtLevelZeroFirstAndNothingOwnedFails) {
  AIWorld world;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 10, 30)}));
  world.AddSide(0, 0, {harness::House({-5, 0, 6}, 1, 30)});
  auto* neutral = world.AddSide(2, 4, {harness::House({5, 0, 6}, 0, 30)});
  auto* empty = world.AddAI(AiSide({}));
  world.Collect();
  Search search(world, ai);
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), neutral->OwnBuildings()[0].Get());

  Search none(world, empty);
  EXPECT_FALSE(none.Run());
  EXPECT_EQ(Var(none.Tree(), "Attacker"), nullptr);
  EXPECT_EQ(Var(none.Tree(), "AttackTarget"), nullptr);
}

TEST(FindAttackTarget, CaptureBetweenDecisionsChangesTheCandidates) {
  AIWorld world;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 30, 50)}));
  auto* other = world.AddSide(2, 4, {harness::House({-6, 0, 6}, 2, 30), harness::House({6, 0, 6}, 8, 30)});
  world.Collect();
  game::Building* two = other->OwnBuildings()[0].Get();
  Search search(world, ai);
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), two);
  two->ChangeOwner(*ai);  // now an own building: not a target, and a candidate attacker
  ASSERT_TRUE(search.Run());
  EXPECT_EQ(Var(search.Tree(), "AttackTarget"), other->OwnBuildings()[0].Get());
  EXPECT_EQ(Var(search.Tree(), "Attacker"), ai->OwnBuildings()[0].Get());
}

// Whether this build has the ways' CreateWay(endBuilding); the checks of its effect need it.

TEST(Attack, LaysTheWayOfTheChosenPair) {
  AIWorld world;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 10, 30)}));
  auto* human = world.AddSide(0, 0, {harness::House({0, 0, 8}, 5, 30)});
  world.Collect();
  const std::string text = TreeText(R"({"type": "Sequence", "children": [{"type": "FindAttackTarget"}, {"type": "Attack"}]})");
  auto asset = engine::BehaviorTreeAsset::Parse(text, "test/Attack", world.tasks, world.types);
  engine::BehaviorTree& tree = *ai->behaviorTree.Get();
  tree.SetTree(asset);
  tree.SetVariable("Owner", game::SharedPlayController(ai));
  tree.SetEnabled(true);
  game::Building* attacker = ai->OwnBuildings()[0].Get();
  game::Building* target = human->OwnBuildings()[0].Get();
  engine::LogCapture log;
  world.w.Scene().RunFrame(kFrame);
  ASSERT_EQ(tree.Status(), engine::TaskStatus::Success);
  EXPECT_EQ(Var(tree, "Attacker"), attacker);
  EXPECT_EQ(Var(tree, "AttackTarget"), target);
  EXPECT_TRUE(log.Lines().empty());
  ASSERT_NE(attacker->GetWay(*target), nullptr);
  EXPECT_EQ(attacker->GetWay(*target), attacker->NewWay());
}

// The human's building holds a way towards the computer player's only building: the attack
// contests it instead of laying a second way.
void ContestInsteadOfNewWay() {
  AIWorld world;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 10, 30)}));
  auto* human = world.AddSide(0, 0, {harness::House({0, 0, 8}, 5, 30)});
  world.Collect();
  game::Building* attacker = ai->OwnBuildings()[0].Get();
  game::Building* target = human->OwnBuildings()[0].Get();
  target->CreateWay(*attacker);
  game::WayStandard* back = target->GetWay(*attacker);
  ASSERT_NE(back, nullptr);
  const std::string text =
      TreeText(R"({"type": "Sequence", "children": [{"type": "FindAttackTarget"}, {"type": "Attack"}]})");
  engine::BehaviorTree& tree = *ai->behaviorTree.Get();
  tree.SetTree(engine::BehaviorTreeAsset::Parse(text, "test/Attack", world.tasks, world.types));
  tree.SetVariable("Owner", game::SharedPlayController(ai));
  tree.SetEnabled(true);
  world.w.Scene().RunFrame(kFrame);
  ASSERT_EQ(tree.Status(), engine::TaskStatus::Success);
  EXPECT_EQ(attacker->GetWay(*target), back);  // one way, held by both
  EXPECT_EQ(target->GetWay(*attacker), back);
}

TEST(Attack, ContestsTheTargetsWayBackInsteadOfANewWay) { ContestInsteadOfNewWay(); }

void ExpectNoErrors(const engine::LogCapture& log) {
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

size_t WaysHeld(const game::Level& level) {
  size_t n = 0;
  for (const auto& b : level.buildings()) n += b->GetWayMap().size();
  return n;
}

// Runs the shipped tree: the times (match seconds after the start) at which it chose an attacker.
// "Attacker" is cleared after each choice so that a repeated choice shows too.
std::vector<float> AttackTimes(AIWorld& world, game::AIPlayerController* ai, float seconds) {
  std::vector<float> times;
  engine::BehaviorTree& tree = *ai->behaviorTree.Get();
  const int frames = static_cast<int>(seconds * 60 + 0.5f);
  for (int f = 1; f <= frames; ++f) {
    world.w.Scene().RunFrame(kFrame);
    if (Var(tree, "Attacker")) {
      times.push_back(static_cast<float>(f) * kFrame);
      tree.SetVariable("Attacker", game::SharedBuilding());
    }
  }
  return times;
}

TEST(AIPlayerTree, IdleBeforeTheStartButton) {
  AIWorld world;
  engine::LogCapture log;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 30, 50)}, 0.5f, 0.2f, 0.4f));
  world.AddSide(0, 0, {harness::House({0, 0, 8}, 5, 30)});
  world.Collect();
  EXPECT_TRUE(AttackTimes(world, ai, 5).empty());
  EXPECT_EQ(WaysHeld(*world.w.level), 0u);
  EXPECT_EQ(Var(*ai->behaviorTree.Get(), "AttackTarget"), nullptr);

  world.w.level->StartPlay();
  EXPECT_FALSE(AttackTimes(world, ai, 1).empty());
  ExpectNoErrors(log);
}

TEST(AIPlayerTree, FirstAttackAfterTheDelayThenSpacedByTheRandomWait) {
  AIWorld world;
  engine::LogCapture log;
  const float ad = 2, minRD = 1, maxRD = 1.5f;
  // Two attackers of three slots each: enough for every attack below even when ways are laid.
  auto* ai = world.AddAI(AiSide({harness::House({-3, 0, 0}, 30, 50), harness::House({3, 0, 0}, 30, 50)}, ad, minRD, maxRD));
  world.AddSide(0, 0, {harness::House({-6, 0, 8}, 5, 30), harness::House({0, 0, 8}, 6, 30), harness::House({6, 0, 8}, 7, 30)});
  world.Collect();
  world.w.level->StartPlay();
  const std::vector<float> times = AttackTimes(world, ai, 8.5f);
  ASSERT_GE(times.size(), 4u);
  EXPECT_GE(times[0], ad);
  EXPECT_LE(times[0], ad + 2 * kFrame);
  for (size_t i = 1; i < times.size(); ++i) {
    const float gap = times[i] - times[i - 1];
    EXPECT_GE(gap, minRD - 1e-3f) << "attack " << i;
    EXPECT_LE(gap, maxRD + 2 * kFrame) << "attack " << i;
  }
  // Not the same wait every time.
  bool varied = false;
  for (size_t i = 2; i < times.size(); ++i)
    varied |= std::abs((times[i] - times[i - 1]) - (times[1] - times[0])) > 1.5f * kFrame;
  EXPECT_TRUE(varied);
  ExpectNoErrors(log);
}

TEST(AIPlayerTree, FailedSearchWaitsAndTriesAgain) {
  AIWorld world;
  engine::LogCapture log;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 0, 30)}, 0, 0.5f, 0.5f));
  auto* human = world.AddSide(0, 0, {harness::House({0, 0, 8}, 5, 30), harness::House({8, 0, 8}, 5, 30)});
  world.Collect();
  game::Building* own = ai->OwnBuildings()[0].Get();
  world.GiveWay(*own, *human->OwnBuildings()[1].Get());  // its only slot is used: every search fails
  world.w.level->StartPlay();
  // The first search fails in the first frame (no delay before it) ...
  EXPECT_TRUE(AttackTimes(world, ai, kFrame).empty());
  // ... and the next one comes after the random wait, not in the next frame.
  own->RemoveWay(*human->OwnBuildings()[1].Get());
  const std::vector<float> later = AttackTimes(world, ai, 1);
  ASSERT_FALSE(later.empty());
  EXPECT_GE(later[0], 0.5f - 1e-3f);
  EXPECT_LE(later[0], 0.5f + 2 * kFrame);
  ExpectNoErrors(log);
}

struct BadTree {
  const char* name;
  std::string text;
  std::vector<std::string> expected;  // fragments of the one error line
};

TEST(AIPlayerTree, UnusableTreeLeavesThatPlayerIdleAndTheMatchGoesOn) {
  const std::string vars = R"({"name": "AttackDelay", "type": "Float"}, {"name": "MinRD", "type": "Float"},
    {"name": "Attacker", "type": "SharedBuilding"}, {"name": "AttackTarget", "type": "SharedBuilding"})";
  const BadTree cases[] = {
      {"not JSON", "{\"variables\": [", {"ResBehaviors/Bad", "not valid JSON"}},
      {"unknown task", TreeText(R"({"type": "FindAttackTargett"})"), {"ResBehaviors/Bad", "root", "FindAttackTargett"}},
      {"unknown composite",
       TreeText(R"({"type": "Sequense", "children": [{"type": "FindAttackTarget"}]})"),
       {"ResBehaviors/Bad", "root", "Sequense"}},
      {"lacks MaxRD",
       R"({"variables": [)" + vars + R"(, {"name": "Owner", "type": "SharedPlayController"}],
          "root": {"type": "FindAttackTarget"}})",
       {"ResBehaviors/Bad", "\"MaxRD\"", "not declared"}},
      {"Owner of another type",
       R"({"variables": [)" + vars + R"(, {"name": "MaxRD", "type": "Float"}, {"name": "Owner", "type": "Float"}],
          "root": {"type": "FindAttackTarget"}})",
       {"ResBehaviors/Bad", "\"Owner\"", "Float", "SharedPlayController"}},
  };
  for (const BadTree& c : cases) {
    SCOPED_TRACE(c.name);
    AIWorld world;
    engine::LogCapture log;
    auto* bad = world.AddAI(AiSide({harness::House({-4, 0, 0}, 30, 50)}, 0, 0.2f, 0.2f), &c.text, "ResBehaviors/Bad");
    ASSERT_EQ(log.Lines().size(), 1u);
    for (const std::string& fragment : c.expected) EXPECT_TRUE(log.Contains(fragment)) << fragment;
    EXPECT_TRUE(bad->IsIdle());
    // A sound computer player in the same match.
    auto* good = world.AddAI(AiSide({harness::House({4, 0, 0}, 30, 50)}, 0, 0.2f, 0.2f));
    world.AddSide(0, 0, {harness::House({0, 0, 8}, 5, 30)});
    world.Collect();
    world.w.level->StartPlay();
    EXPECT_FALSE(bad->behaviorTree->Enabled());
    EXPECT_FALSE(AttackTimes(world, good, 1).empty());
    EXPECT_TRUE(AttackTimes(world, bad, 1).empty());
    for (const auto& b : bad->OwnBuildings()) EXPECT_TRUE(b->GetWayMap().empty());
    EXPECT_EQ(log.Lines().size(), 1u)
        << "reported once, and nothing more from the idle player";
  }
}

TEST(SharedVariables, ConversionsMakeVariablesOfTheGameTypes) {
  AIWorld world;
  auto* ai = world.AddAI(AiSide({harness::House({0, 0, 0}, 10, 30)}));
  game::Building* b = ai->OwnBuildings()[0].Get();
  auto building = game::MakeSharedBuilding(world.types, b);
  auto player = game::MakeSharedPlayController(world.types, ai);
  ASSERT_TRUE(building && player);
  EXPECT_EQ(building->Type().Name(), "SharedBuilding");
  EXPECT_EQ(player->Type().Name(), "SharedPlayController");
  ASSERT_TRUE(building->Get<game::SharedBuilding>());
  EXPECT_EQ(building->Get<game::SharedBuilding>()->Get(), b);
  EXPECT_EQ(player->Get<game::SharedPlayController>()->Get(), ai);

  // A tree's variable set through the conversion reads back; the wrong type is refused.
  engine::BehaviorTree& tree = *ai->behaviorTree.Get();
  tree.SetTree(engine::BehaviorTreeAsset::Parse(TreeText(R"({"type": "Attack"})"), "test/Vars", world.tasks, world.types));
  EXPECT_TRUE(tree.SetVariable("AttackTarget", *building));
  EXPECT_EQ(Var(tree, "AttackTarget"), b);
  engine::LogCapture log;
  EXPECT_FALSE(tree.SetVariable("Owner", *building));
  EXPECT_TRUE(log.Contains("\"Owner\""));

  engine::VariableTypeRegistry bare;
  EXPECT_FALSE(game::MakeSharedBuilding(bare, b));
  EXPECT_TRUE(log.Contains("SharedBuilding"));
}

}  // namespace
