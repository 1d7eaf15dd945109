#include "apps/sim/Bot.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/players/AIPlayerController.h"
#include "game/players/PlayerController.h"
#include "game/ways/WayStandard.h"

namespace sim {
namespace {

// A building's index in the match state's list (0 if it is not there: the list holds every building).
int IndexOf(const std::vector<engine::Ref<game::Building>>& list, const game::Building* b) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == b) return static_cast<int>(i);
  return 0;
}

// Plays like a sensible human at a human pace (one decision every 1.5 to 3 match seconds):
// - an own building under attack and running low is fed from another own house first;
// - otherwise it picks one target and keeps it until it falls: the cheapest foreign building to take
//   (its level, a neutral before a side's, towers dearer, nearer first), and lays every free way it
//   can onto it, from houses that are not much weaker than the target unless ways already converge;
// - with no free way left it swipes the eraser over one of its ways that no longer helps (into a
//   building of its own that is safe, or onto a foreign building that is not the target) so that the
//   house can turn to the target;
// - a gesture that came to nothing is not repeated for a while.
class GreedyBot : public Bot {
 public:
  // How a player of this kind plays: the pause before each decision, the first look at the level,
  // how often a new target is a poor one (any reachable foreign building rather than the cheapest),
  // and whether it feeds its attacked buildings and uses the eraser.
  struct Style {
    float minReaction = 1.5f, maxReaction = 3.0f;
    float firstLook = 0;
    float poorTargetChance = 0;
    bool reinforces = true;
    bool cuts = true;
  };
  GreedyBot() = default;
  explicit GreedyBot(const Style& style) : style(style) {}

  std::optional<Gesture> Decide(const BotView& view) override {
    const auto& list = view.level.buildings();
    CheckLastGesture(view, list);
    if (nextDecision < 0) nextDecision = view.now + style.firstLook + Reaction(view.random);
    if (view.now < nextDecision) return std::nullopt;
    nextDecision = view.now + Reaction(view.random);

    std::optional<Gesture> choice = style.reinforces ? Reinforce(view, list) : std::nullopt;
    if (!choice) choice = Attack(view, list);
    if (choice) last = *choice;
    return choice;
  }

 private:
  static constexpr double kRetryAfter = 12.0;
  static constexpr int kLow = 6;           // an attacked building below this is fed first
  static constexpr float kWeakShare = 0.4f;  // a lone attacker needs this share of the target's level

  using List = std::vector<engine::Ref<game::Building>>;

  double Reaction(engine::Random& random) const { return random.Range(style.minReaction, style.maxReaction); }
  static const game::Building* At(const List& list, size_t i) { return i < list.size() ? list[i].Get() : nullptr; }
  static engine::Vec2 Ground(const engine::Vec3& p) { return engine::Vec2(p.x, p.z); }

  bool Own(const BotView& view, const game::Building& b) const { return b.Owner() == &view.self; }

  bool Failed(const BotView& view, int a, int b) const {
    auto failed = failedUntil.find({a, b});
    return failed != failedUntil.end() && view.now < failed->second;
  }

  // A way the bot could start from a to b: a free slot, no way there yet, a clear straight line,
  // and not a pair whose gesture recently came to nothing.
  bool CanLay(const BotView& view, const game::Building& a, size_t ai, const game::Building& b, size_t bi) const {
    if (a.RemainWayNum() < 1 || a.GetWay(b) || a.IsBlock(b)) return false;
    // Between own buildings a way back would only replace the one already there.
    if (Own(view, b) && b.GetWay(a)) return false;
    return !Failed(view, static_cast<int>(ai), static_cast<int>(bi));
  }

  // A way gesture that left no way is not repeated at once.
  void CheckLastGesture(const BotView& view, const List& list) {
    if (!last) return;
    const game::Building* a = At(list, static_cast<size_t>(last->from));
    const game::Building* b = At(list, static_cast<size_t>(last->to));
    const bool hasWay = a && b && a->GetWay(*b);
    // After a cut, whether it worked or not, that pair is left alone for a while: no second swipe,
    // and no way laid straight back.
    if (last->cutFrom || (a && b && !hasWay && Own(view, *a))) failedUntil[{last->from, last->to}] = view.now + kRetryAfter;
    last.reset();
  }

  bool Attacked(const BotView& view, const List& list, const game::Building& b) const {
    for (const auto& other : list)
      if (const game::Building* f = other.Get(); f && !Own(view, *f) && f->GetWay(b)) return true;
    return false;
  }

  int WaysInto(const BotView& view, const List& list, const game::Building& target) const {
    int n = 0;
    for (const auto& other : list)
      if (const game::Building* a = other.Get(); a && Own(view, *a) && a->GetWay(target)) ++n;
    return n;
  }

  // Whether some own building could ever lay a way to the target (slots aside).
  bool Reachable(const BotView& view, const List& list, const game::Building& target) const {
    for (const auto& other : list)
      if (const game::Building* a = other.Get(); a && a != &target && Own(view, *a) && a->GetWayNum() > 0 && !a->IsBlock(target))
        return true;
    return false;
  }

  // The strongest own building that can lay a way to target now (nearest at equal level).
  std::optional<size_t> BestSource(const BotView& view, const List& list, size_t ti, bool mindWeakness) const {
    const game::Building* target = At(list, ti);
    const bool converging = WaysInto(view, list, *target) > 0;
    std::optional<size_t> best;
    float bestDistance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const game::Building* a = At(list, i);
      if (!a || i == ti || !Own(view, *a) || !CanLay(view, *a, i, *target, ti)) continue;
      if (mindWeakness && !converging && a->Level() < kWeakShare * static_cast<float>(target->Level())) continue;
      const float distance = glm::distance(a->WayPos(), target->WayPos());
      const game::Building* b = best ? At(list, *best) : nullptr;
      if (!b || a->Level() > b->Level() || (a->Level() == b->Level() && distance < bestDistance)) {
        best = i;
        bestDistance = distance;
      }
    }
    return best;
  }

  // How dear a foreign building is to take: lower is better.
  float Cost(const BotView& view, const List& list, const game::Building& target) const {
    const game::PlayerController* owner = target.Owner();
    const bool neutral = owner && owner->PlayerType() == game::PlayerType::Neutral;
    float nearest = 1e9f;
    for (const auto& other : list)
      if (const game::Building* a = other.Get(); a && Own(view, *a))
        nearest = std::min(nearest, glm::distance(a->WayPos(), target.WayPos()));
    const bool tower = target.GetWayNum() == 0;
    return static_cast<float>(target.Level()) + (neutral ? 0.0f : 4.0f) + (tower ? 4.0f : 0.0f) + 0.5f * nearest;
  }

  // Foreign buildings some own building could reach, cheapest first.
  std::vector<size_t> Targets(const BotView& view, const List& list) const {
    std::vector<std::pair<float, size_t>> costed;
    for (size_t ti = 0; ti < list.size(); ++ti) {
      const game::Building* target = At(list, ti);
      if (target && !Own(view, *target) && Reachable(view, list, *target)) costed.push_back({Cost(view, list, *target), ti});
    }
    std::stable_sort(costed.begin(), costed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> out;
    for (const auto& c : costed) out.push_back(c.second);
    return out;
  }

  // Keeps the target while it stands and is reachable, unless another is now much cheaper; more
  // ways go onto it when a house is free, or after cutting a way that no longer helps. When nothing
  // can turn to it, the cheapest target that a free house can reach is taken instead.
  std::optional<Gesture> Attack(const BotView& view, const List& list) {
    const std::vector<size_t> targets = Targets(view, list);
    if (targets.empty()) return std::nullopt;
    const game::Building* current = focus ? At(list, *focus) : nullptr;
    const bool keep = current && std::find(targets.begin(), targets.end(), *focus) != targets.end() &&
                      Cost(view, list, *current) <= Cost(view, list, *At(list, targets.front())) + 8.0f;
    if (!keep) {
      focus = targets.front();
      if (style.poorTargetChance > 0 && view.random.Range(0.0f, 1.0f) < style.poorTargetChance)
        focus = targets[static_cast<size_t>(view.random.Range(0, static_cast<int>(targets.size())))];
    }
    if (const auto source = BestSource(view, list, *focus, true))
      return Gesture{static_cast<int>(*source), static_cast<int>(*focus), {}, {}};
    if (style.cuts)
      if (auto cut = FreeAWay(view, list)) return cut;
    for (size_t ti : targets) {
      if (const auto source = BestSource(view, list, ti, true)) {
        if (WaysInto(view, list, *At(list, *focus)) == 0) focus = ti;
        return Gesture{static_cast<int>(*source), static_cast<int>(ti), {}, {}};
      }
    }
    return std::nullopt;
  }

  // The weakest own building under attack and running low, fed from another own building.
  std::optional<Gesture> Reinforce(const BotView& view, const List& list) const {
    std::optional<size_t> threatened;
    for (size_t i = 0; i < list.size(); ++i) {
      const game::Building* b = At(list, i);
      if (!b || !Own(view, *b) || b->IsMax() || b->Level() >= kLow || WaysInto(view, list, *b) > 0) continue;
      if (!Attacked(view, list, *b)) continue;
      if (BestSource(view, list, i, false) && (!threatened || b->Level() < At(list, *threatened)->Level())) threatened = i;
    }
    if (!threatened) return std::nullopt;
    return Gesture{static_cast<int>(*BestSource(view, list, *threatened, false)), static_cast<int>(*threatened), {}, {}};
  }

  // A way that no longer helps, cut so that its house can turn to the target: into an own building
  // that nobody attacks, or onto a foreign building other than the target. Only when the target
  // could then be reached from that house.
  std::optional<Gesture> FreeAWay(const BotView& view, const List& list) const {
    if (!focus) return std::nullopt;
    const game::Building* target = At(list, *focus);
    if (!target || Own(view, *target)) return std::nullopt;
    for (size_t ai = 0; ai < list.size(); ++ai) {
      const game::Building* a = At(list, ai);
      if (!a || !Own(view, *a) || a->RemainWayNum() > 0 || a->GetWay(*target) || a->IsBlock(*target)) continue;
      for (const auto& [to, way] : a->GetWayMap()) {
        const game::Building* b = to.Get();
        if (!b || b == target || !way.Get()) continue;
        const bool useless = Own(view, *b) ? !Attacked(view, list, *b) || b->Level() >= 2 * kLow : true;
        if (!useless) continue;
        const int bi = IndexOf(list, b);
        if (Failed(view, static_cast<int>(ai), bi)) continue;
        if (auto swipe = Swipe(view, list, *a, *b)) {
          Gesture g{static_cast<int>(ai), bi, swipe->first, swipe->second};
          return g;
        }
      }
    }
    return std::nullopt;
  }

  // A short swipe across the way from a to b, near a (where a contested way is still a's own line),
  // that starts and ends on open ground and crosses no other own way.
  std::optional<std::pair<engine::Vec2, engine::Vec2>> Swipe(const BotView& view, const List& list,
                                                             const game::Building& a, const game::Building& b) const {
    const engine::Vec2 p = Ground(a.WayPos()), q = Ground(b.WayPos());
    const engine::Vec2 along = q - p;
    const float length = glm::length(along);
    if (length < 2.5f) return std::nullopt;
    const engine::Vec2 dir = along / length, normal(-dir.y, dir.x);
    for (float f : {0.3f, 0.22f, 0.38f}) {
      const engine::Vec2 mid = p + along * f;
      const engine::Vec2 from = mid + normal * 1.1f, to = mid - normal * 1.1f;
      bool clear = true;
      for (const auto& other : list) {
        const game::Building* c = other.Get();
        if (!c) continue;
        const engine::Vec2 cp = Ground(c->WayPos());
        if (glm::distance(cp, from) < 1.3f || glm::distance(cp, to) < 1.3f) clear = false;
        if (!Own(view, *c)) continue;
        for (const auto& [end, way] : c->GetWayMap()) {
          const game::Building* e = end.Get();
          if (!e || (c == &a && e == &b)) continue;
          if (SegmentsNear(from, to, cp, Ground(e->WayPos()), 0.8f)) clear = false;
        }
      }
      if (clear) return std::make_pair(from, to);
    }
    return std::nullopt;
  }

  static float SegmentPointDistance(engine::Vec2 a, engine::Vec2 b, engine::Vec2 p) {
    const engine::Vec2 ab = b - a;
    const float t = glm::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::distance(a + ab * t, p);
  }
  // Whether two segments cross or come within d of each other.
  static bool SegmentsNear(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 e, float d) {
    auto cross = [](engine::Vec2 u, engine::Vec2 v) { return u.x * v.y - u.y * v.x; };
    const float d1 = cross(b - a, c - a), d2 = cross(b - a, e - a), d3 = cross(e - c, a - c), d4 = cross(e - c, b - c);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return true;
    return std::min({SegmentPointDistance(a, b, c), SegmentPointDistance(a, b, e), SegmentPointDistance(c, e, a),
                     SegmentPointDistance(c, e, b)}) < d;
  }

  Style style;
  double nextDecision = -1;
  std::optional<size_t> focus;
  std::optional<Gesture> last;
  std::map<std::pair<int, int>, double> failedUntil;
};

// Plays the human side by the computer player's own rule, for computer-against-computer runs: the
// weakest foreign building that an own building can reach, from the first own building (in ownership
// order) with a free slot, a clear line and no way there yet. Its pace is the first computer player's:
// a first wait of its "AttackDelay", then a wait between "MinRD" and "MaxRD" after every decision,
// and one frame more, which the tree spends starting its loop again (it begins one run per tick).
class ComputerRuleBot : public Bot {
 public:
  // Press to release as quick as a way can be drawn (down, over the target, held there one frame, up),
  // so that it acts on what it saw as nearly as the computer player does, which lays its way in the
  // frame it decides: at a finger's pace (0.4 s) its choices were that much older, and a target taken
  // in the meantime made it lay a way into its own building.
  // The release falls between two frames' times, so that rounding cannot move it to the next one.
  static constexpr int kGestureFrames = 4;
  static constexpr double kGestureSeconds = (kGestureFrames - 0.5) * harness::HeadlessGame::kFrame;
  // Waits end on the frame the tree's do: it allows the same slack for summed frame times.
  static constexpr double kSlack = 1e-5;
  static constexpr double kLoopRestart = harness::HeadlessGame::kFrame - kSlack;

  std::optional<Gesture> Decide(const BotView& view) override {
    const auto& list = view.level.buildings();
    if (nextDecision < 0) {
      ReadPace(view.level);
      // A gesture takes this long before its way connects; starting that much earlier lays the first
      // way when the computer player lays its own.
      nextDecision = view.now + attackDelay - kGestureFrames * harness::HeadlessGame::kFrame - kSlack;
    }
    if (view.now < nextDecision) return std::nullopt;
    nextDecision = view.now + view.random.Range(minWait, std::max(minWait, maxWait)) + kLoopRestart;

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
        return Gesture{IndexOf(list, a), static_cast<int>(ti), {}, {}, kGestureSeconds};
      }
    }
    return std::nullopt;
  }

 private:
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
      // A new player: looks at the level a while first, decides slowly, takes a poor target one time
      // in three, and knows neither feeding an attacked building nor the eraser.
      {"novice", [] {
         return std::unique_ptr<Bot>(new GreedyBot({.minReaction = 3.5f, .maxReaction = 6.5f, .firstLook = 3.0f,
                                                    .poorTargetChance = 0.35f, .reinforces = false, .cuts = false}));
       }},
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
