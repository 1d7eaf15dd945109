#include "apps/sim/Bot.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/players/AIPlayerController.h"
#include "game/players/PlayerController.h"

namespace sim {
namespace {

// Lays ways from its own buildings with a free slot to the weakest foreign building it can reach
// (neutral first at equal level), and now and then reinforces an own building that is under attack.
// It thinks at a human pace: one decision every 1.5 to 3 match seconds.
class GreedyBot : public Bot {
 public:
  std::optional<Gesture> Decide(const BotView& view) override {
    const auto& list = view.level.buildings();
    CheckLastGesture(view, list);
    if (nextDecision < 0) nextDecision = view.now + Reaction(view.random);
    if (view.now < nextDecision) return std::nullopt;
    nextDecision = view.now + Reaction(view.random);

    std::optional<Gesture> choice;
    if (view.random.Value() < kReinforceChance) choice = Reinforce(view, list);
    if (!choice) choice = Attack(view, list);
    if (choice) last = *choice;
    return choice;
  }

 private:
  static constexpr float kReinforceChance = 0.3f;
  static constexpr double kRetryAfter = 10.0;

  using List = std::vector<engine::Ref<game::Building>>;

  static double Reaction(engine::Random& random) { return random.Range(1.5f, 3.0f); }

  static const game::Building* At(const List& list, size_t i) { return list[i].Get(); }

  bool Own(const BotView& view, const game::Building& b) const { return b.Owner() == &view.self; }

  // A way the bot could start from a to b: a free slot, no way there yet, a clear straight line,
  // and not a pair whose gesture recently came to nothing.
  bool CanLay(const BotView& view, const game::Building& a, size_t ai, const game::Building& b, size_t bi) const {
    if (a.RemainWayNum() < 1 || a.GetWay(b) || a.IsBlock(b)) return false;
    // Between own buildings a way back would only replace the one already there.
    if (Own(view, b) && b.GetWay(a)) return false;
    auto failed = failedUntil.find({static_cast<int>(ai), static_cast<int>(bi)});
    return failed == failedUntil.end() || view.now >= failed->second;
  }

  // A gesture that left no way behind (pressed on the wrong thing, released off the target) is not
  // repeated at once.
  void CheckLastGesture(const BotView& view, const List& list) {
    if (!last) return;
    const game::Building* a = At(list, static_cast<size_t>(last->from));
    const game::Building* b = At(list, static_cast<size_t>(last->to));
    if (a && b && !a->GetWay(*b)) failedUntil[{last->from, last->to}] = view.now + kRetryAfter;
    last.reset();
  }

  // The strongest own building that can lay a way to target (nearest at equal level).
  std::optional<size_t> BestSource(const BotView& view, const List& list, size_t ti) const {
    const game::Building* target = At(list, ti);
    std::optional<size_t> best;
    float bestDistance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const game::Building* a = At(list, i);
      if (!a || i == ti || !Own(view, *a) || !CanLay(view, *a, i, *target, ti)) continue;
      const float distance = glm::distance(a->WayPos(), target->WayPos());
      const game::Building* b = best ? At(list, *best) : nullptr;
      if (!b || a->Level() > b->Level() || (a->Level() == b->Level() && distance < bestDistance)) {
        best = i;
        bestDistance = distance;
      }
    }
    return best;
  }

  std::optional<Gesture> Attack(const BotView& view, const List& list) const {
    struct Key {
      int level;
      int notNeutral;
      float distance;
      bool operator<(const Key& o) const {
        return std::tie(level, notNeutral, distance) < std::tie(o.level, o.notNeutral, o.distance);
      }
    };
    std::optional<std::pair<Key, Gesture>> best;
    for (size_t ti = 0; ti < list.size(); ++ti) {
      const game::Building* target = At(list, ti);
      if (!target || Own(view, *target)) continue;
      const auto source = BestSource(view, list, ti);
      if (!source) continue;
      const game::PlayerController* owner = target->Owner();
      const bool neutral = owner && owner->PlayerType() == game::PlayerType::Neutral;
      const Key key{target->Level(), neutral ? 0 : 1, glm::distance(At(list, *source)->WayPos(), target->WayPos())};
      if (!best || key < best->first) best = {key, {static_cast<int>(*source), static_cast<int>(ti)}};
    }
    if (!best) return std::nullopt;
    return best->second;
  }

  // The weakest own building that a foreign building holds a way to, fed from another own building.
  std::optional<Gesture> Reinforce(const BotView& view, const List& list) const {
    std::optional<size_t> threatened;
    for (size_t i = 0; i < list.size(); ++i) {
      const game::Building* b = At(list, i);
      if (!b || !Own(view, *b) || b->IsMax()) continue;
      bool attacked = false;
      for (const auto& other : list) {
        const game::Building* f = other.Get();
        if (f && !Own(view, *f) && f->GetWay(*b)) attacked = true;
      }
      if (!attacked) continue;
      if (BestSource(view, list, i) && (!threatened || b->Level() < At(list, *threatened)->Level())) threatened = i;
    }
    if (!threatened) return std::nullopt;
    return Gesture{static_cast<int>(*BestSource(view, list, *threatened)), static_cast<int>(*threatened)};
  }

  double nextDecision = -1;
  std::optional<Gesture> last;
  std::map<std::pair<int, int>, double> failedUntil;
};

// Plays the human side by the computer player's own rule, for computer-against-computer runs: the
// weakest foreign building that an own building can reach, from the first own building (in ownership
// order) with a free slot, a clear line and no way there yet. Its pace is the first computer player's:
// a first wait of its "AttackDelay", then a wait between "MinRD" and "MaxRD" after every decision.
class ComputerRuleBot : public Bot {
 public:
  std::optional<Gesture> Decide(const BotView& view) override {
    const auto& list = view.level.buildings();
    if (nextDecision < 0) {
      ReadPace(view.level);
      nextDecision = view.now + attackDelay;
    }
    if (view.now < nextDecision) return std::nullopt;
    nextDecision = view.now + view.random.Range(minWait, std::max(minWait, maxWait));

    std::vector<size_t> targets;
    for (size_t i = 0; i < list.size(); ++i)
      if (const game::Building* b = list[i].Get(); b && b->Owner() != &view.self) targets.push_back(i);
    std::stable_sort(targets.begin(), targets.end(),
                     [&](size_t a, size_t b) { return list[a]->Level() < list[b]->Level(); });
    for (size_t ti : targets) {
      const game::Building& target = *list[ti].Get();
      for (const auto& own : view.self.OwnBuildings()) {
        const game::Building* a = own.Get();
        if (!a || a->IsBlock(target) || a->RemainWayNum() < 1 || a->GetWay(target)) continue;
        return Gesture{IndexOf(list, a), static_cast<int>(ti)};
      }
    }
    return std::nullopt;
  }

 private:
  static int IndexOf(const std::vector<engine::Ref<game::Building>>& list, const game::Building* b) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Get() == b) return static_cast<int>(i);
    return 0;
  }

  void ReadPace(const game::Level& level) {
    for (const auto& c : level.playerControllers()) {
      const auto* ai = dynamic_cast<const game::AIPlayerController*>(c.Get());
      const engine::BehaviorTree* tree = ai ? ai->behaviorTree.Get() : nullptr;
      if (!tree) continue;
      attackDelay = tree->GetVariable<float>("AttackDelay").value_or(attackDelay);
      minWait = tree->GetVariable<float>("MinRD").value_or(minWait);
      maxWait = tree->GetVariable<float>("MaxRD").value_or(maxWait);
      return;
    }
  }

  double nextDecision = -1;
  float attackDelay = 1, minWait = 1, maxWait = 2;
};

struct Entry {
  const char* name;
  std::unique_ptr<Bot> (*make)();
};

const Entry* Entries(size_t& count) {
  static constexpr Entry kEntries[] = {
      {"greedy", [] { return std::unique_ptr<Bot>(new GreedyBot()); }},
      {"ai", [] { return std::unique_ptr<Bot>(new ComputerRuleBot()); }},
  };
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace

std::unique_ptr<Bot> MakeBot(const std::string& name) {
  size_t count = 0;
  const Entry* entries = Entries(count);
  for (size_t i = 0; i < count; ++i)
    if (name == entries[i].name) return entries[i].make();
  return nullptr;
}

std::vector<std::string> BotNames() {
  size_t count = 0;
  const Entry* entries = Entries(count);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.emplace_back(entries[i].name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sim
