/*
 * Checks that the game's assets fit the places that use them, and logs each misfit under a key
 * that leads to the entry. Templates are judged from their node trees, with single components made
 * outside a scene; particle counts are held against the scene's budget; referenced files are
 * looked up and loaded; and one check loads levels to look for clear lines between buildings. The
 * checks return nothing, so the log is their result. Their loops go on after a fault, so one run
 * can show several.
 */
#include "apps/sim/AssetChecks.h"

#include <string>

#include <string_view>

#include "apps/sim/MatchDriver.h"
#include "apps/sim/SimGame.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/buildings/Bullet.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/config/BuildingSettings.h"
#include "game/config/LevelData.h"
#include "game/config/LevelLimits.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/config/WarriorSkinSettings.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/level/Obstacle.h"
#include "game/players/AIPlayerController.h"
#include "game/players/HumanPlayerController.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/PathDefine.h"
#include "game/shell/TriggerEvent.h"
#include "game/ui/HouseUI.h"
#include "game/ways/DefaultWarrior.h"
#include "game/ways/WayStandard.h"

namespace sim {
namespace {

using Node = engine::Template::Node;

// Whether a node carries a component of class T (or one derived from it). Each entry is made bare
// to ask: no scene, no set-up.
template <class T>
bool Carries(const Node& node) {
  // The made component lives until the end of the if statement, so the cast looks at a live
  // object; it is destroyed before the next entry is tried.
  for (const auto& entry : node.components)
    if (auto made = entry.type->Create(); dynamic_cast<T*>(made.get())) return true;
  return false;
}

// Looks at the node itself, then depth first through its children, and stops at the first hit. It
// serves where a component may sit at any depth, as a way's line may.
template <class T>
bool CarriesInTree(const Node& node) {
  if (Carries<T>(node)) return true;
  for (const auto& child : node.children)
    if (CarriesInTree<T>(child)) return true;
  return false;
}

// Searches direct children only, and the first of equal names wins. The result points into the
// template's own tree, so it must not outlive the template.
const Node* Child(const Node& node, std::string_view name) {
  for (const auto& child : node.children)
    if (child.name == name) return &child;
  return nullptr;
}

// What a way needs of its template: the way itself, and for each direction a line and a trigger.
std::string WayFault(const Node& root) {
  // An empty result means no fault. Otherwise the text names the first fault met, and what follows
  // it is not examined until that one is gone.
  if (!Carries<game::WayStandard>(root)) return "its root has no WayStandard";
  for (const char* path : {"PathNormal", "PathOpposite"}) {
    const Node* side = Child(root, path);
    if (!side) return std::string("it has no child \"") + path + "\"";
    if (!CarriesInTree<engine::LineRenderer>(*side)) return std::string("\"") + path + "\" has no LineRenderer";
    // The line may sit anywhere below the side, but the trigger must be on this direct child
    // itself, so the name and the depth both count.
    const Node* physics = Child(*side, "Path Physics");
    if (!physics || !Carries<game::TriggerEvent>(*physics))
      return std::string("\"") + path + "\" has no child \"Path Physics\" with a TriggerEvent";
  }
  return {};
}

// The component text serves the message alone and is not tied to T by the compiler, so the two
// must be kept in step by hand.
template <class T>
std::string RootFault(const Node& root, const char* component) {
  return Carries<T>(root) ? std::string() : std::string("its root has no ") + component;
}

// Silent on an empty fault, so a caller can pass the result of a fault function straight in. The
// template is read only when there is something to report.
void Report(const std::string& where, const engine::Template* t, const std::string& fault) {
  if (!fault.empty()) engine::Log::Error(where + ": \"" + t->Path() + "\" cannot serve here: " + fault);
}

// House and Tower entries need exactly that kind of component at the root; for other types any
// Building will do, a House or a Tower included.
std::string BuildingFault(const Node& root, game::BuildingsType type) {
  if (type == game::BuildingsType::House) return RootFault<game::House>(root, "House");
  if (type == game::BuildingsType::Tower) return RootFault<game::Tower>(root, "Tower");
  return RootFault<game::Building>(root, "Building");
}

// A reference to an asset of kind T: a safe path to a file that exists, loaded so that what is wrong
// inside it (an image that does not decode) is reported by its loader.
template <class T>
void CheckReference(engine::ResourceStore& store, const std::string& where, const std::string& path,
                    const char* extension, const char* kind) {
  // The order matters: a path is looked up only once it is known to stay inside the store, and
  // loaded only once its file is known to exist. Each cause thus gets its own message.
  if (!engine::ResourceStore::IsSafePath(path)) {
    engine::Log::Error(where + ": \"" + path + "\" leaves the resource store");
  } else if (!store.FileFor(path, extension)) {
    engine::Log::Error(where + ": no " + kind + " at \"" + path + "\"");
  } else {
    // The loaded asset is dropped; the call is made for what the loader reports.
    store.Load<T>(path);
  }
}

void CheckMaterial(engine::ResourceStore& store, const std::string& where, const std::string& path) {
  // An empty path passes without a report: the entry simply names no material.
  if (!path.empty()) CheckReference<engine::Material>(store, where, path, ".json", "material");
}

// Every skin of the warrior skin settings, with its key.
template <class Fn>
void ForEachSkin(const game::WarriorSkinSettings& skins, const std::string& file, Fn fn) {
  // Walks by index because the index goes into the key, as in
  // "defaultSkinsByGameType[0].defaultSkins[2]" for the third skin of the first game type. The
  // skins by game type come before the flat list.
  for (size_t i = 0; i < skins.defaultSkinsByGameType.size(); ++i)
    for (size_t j = 0; j < skins.defaultSkinsByGameType[i].defaultSkins.size(); ++j)
      fn(file + ": defaultSkinsByGameType[" + std::to_string(i) + "].defaultSkins[" + std::to_string(j) + "]",
         skins.defaultSkinsByGameType[i].defaultSkins[j]);
  for (size_t i = 0; i < skins.warriorSkinsData.size(); ++i)
    fn(file + ": warriorSkinsData[" + std::to_string(i) + "]", skins.warriorSkinsData[i]);
}

// A warrior template's objects times the warriors a scene may hold, against the scene's budget for
// warrior objects: past it the game holds fewer warriors than the warrior budget.
void CheckWarriorTotal(const std::string& where, const engine::Template& t) {
  using game::SceneBudgets;
  const size_t total = t.ObjectCount() * SceneBudgets::kMaxWarriorsAlive;
  // Beyond this return the object count cannot be zero, since zero times the warriors is never
  // above the budget. The division in the message relies on that.
  if (total <= SceneBudgets::kMaxWarriorObjectsAlive) return;
  // The last figure is rounded down. If the budget were 1000 objects for 100 warriors, a template
  // of 12 objects would make 1200, and 1000 / 12 gives 83 warriors.
  engine::Log::Error(where + ": \"" + t.Path() + "\" holds " + std::to_string(t.ObjectCount()) + " objects; " +
                     std::to_string(SceneBudgets::kMaxWarriorsAlive) + " warriors alive would hold " +
                     std::to_string(total) + ", above the scene's budget of " +
                     std::to_string(SceneBudgets::kMaxWarriorObjectsAlive) + " warrior objects (it plays with at most " +
                     std::to_string(SceneBudgets::kMaxWarriorObjectsAlive / t.ObjectCount()) + " warriors of it)");
}

// Particles the template's systems hold at once, each as one play of it; the fields as authored.
size_t ParticlesOf(const Node& node) {
  size_t n = 0;
  for (const auto& entry : node.components) {
    auto made = entry.type->Create();
    auto* fx = dynamic_cast<engine::ParticleSystem*>(made.get());
    if (!fx) continue;
    // A fresh component holds only its defaults, so the authored fields must be set before it can
    // be asked for its count. No scene exists here, so the setters get a default context.
    for (const auto& set : entry.setters) set(*fx, engine::ResolveContext{});
    n += fx->MostAliveOfOnePlay();
  }
  // Children add to the sum without a look at whether they start active, so an effect that is
  // switched on later is counted too.
  for (const auto& child : node.children) n += ParticlesOf(child);
  return n;
}

// One kind of thing in a scene that holds particles: its template and how many a scene holds.
struct ParticleShare {
  // Where the template is named, for the message; an empty key marks a share not filled in.
  std::string key;
  std::string tpl;
  // Particles in one instance, as ParticlesOf counts them.
  size_t each = 0;
  // The most a scene holds, or 1 where the share stands for a single building of a level.
  size_t instances = 0;
  // With 30 particles each and 20 instances this is 600. A default share gives 0 and so cannot
  // pass the budget.
  size_t Total() const { return each * instances; }
};

// Reads, for example: key "path", 30 particles x 20 = 600.
std::string ShareText(const ParticleShare& share) {
  return share.key + " \"" + share.tpl + "\", " + std::to_string(share.each) + " particles x " +
         std::to_string(share.instances) + " = " + std::to_string(share.Total());
}

// The shares whose count is a scene budget: warriors (their skin and the sparks of their hit) and bullets.
std::vector<ParticleShare> MovingShares(engine::ResourceStore& store) {
  using game::SceneBudgets;
  std::vector<ParticleShare> shares;
  // Copies the path and the count out of the template, so the raw pointer has to stay valid only
  // during the call. That is as long as the temporary from LoadTemplate lives in the calls below.
  // A template that did not load adds no share.
  auto add = [&](const std::string& key, const engine::Template* t, size_t instances) {
    if (t) shares.push_back({key, t->Path(), ParticlesOf(t->Root()), instances});
  };
  const std::string skinsPath = "ResCfgs/WarriorSkinSettings";
  if (auto skins = engine::LoadRecord<game::WarriorSkinSettings>(store, skinsPath)) {
    // One skin per warrior: the richest counts for all of them.
    ParticleShare richest;
    ForEachSkin(*skins, skinsPath, [&](const std::string& where, const game::WarriorSkinData& skin) {
      const auto* t = skin.warriorSkinTemplate.get();
      if (!t) return;
      const size_t each = ParticlesOf(t->Root());
      // The empty key means that no skin has been taken yet, so a first skin with 0 particles is
      // still recorded. On a tie the earlier skin stays.
      if (richest.key.empty() || each > richest.each)
        richest = {where + ".warriorSkinTemplate", t->Path(), each, SceneBudgets::kMaxWarriorsAlive};
    });
    if (!richest.key.empty()) shares.push_back(richest);
  }
  add("the game's effect path", store.LoadTemplate(game::FeedbackFX::kHitSparks).get(), SceneBudgets::kMaxWarriorsAlive);
  add("the game's template path", store.LoadTemplate(game::PathDefine::Bullet).get(), SceneBudgets::kMaxBulletsAlive);
  return shares;
}

// Counts one burst for each building, as if all were captured at the same moment. Without the
// template the share is empty and adds nothing.
ParticleShare CaptureShare(engine::ResourceStore& store, size_t buildings) {
  auto t = store.LoadTemplate(game::FeedbackFX::kCaptureBurst);
  if (!t) return {};
  return {"the game's effect path", t->Path(), ParticlesOf(t->Root()), buildings};
}

std::string BudgetText() {
  return "the scene's budget of " + std::to_string(engine::ParticleSystem::kMaxParticlesAlive) + " particles";
}

}  // namespace

// Holds each share alone against the whole budget, so a template reported here is too heavy
// without help from the others. Several that pass here may still exceed the budget together;
// CheckLevelParticles adds them up for a given level.
void CheckParticleShares(engine::ResourceStore& store, const game::LevelSys& levels) {
  std::vector<ParticleShare> shares = MovingShares(store);
  shares.push_back(CaptureShare(store, game::LevelLimits::kMaxBuildings));
  if (const auto* buildings = levels.BuildingSetting.get()) {
    // Each building template is counted as if it filled a whole level, the worst case for that
    // template.
    for (size_t i = 0; i < buildings->buildingConfigs.size(); ++i)
      if (const auto* t = buildings->buildingConfigs[i].buildTemplate.get())
        shares.push_back({"ResCfgs/BuildingSettings: buildingConfigs[" + std::to_string(i) + "].buildTemplate", t->Path(),
                          ParticlesOf(t->Root()), game::LevelLimits::kMaxBuildings});
  }
  for (const ParticleShare& share : shares)
    if (share.Total() > engine::ParticleSystem::kMaxParticlesAlive)
      engine::Log::Error(share.key + ": \"" + share.tpl + "\" holds " + std::to_string(share.each) +
                         " particles at once; " + std::to_string(share.instances) + " of it (the most a scene holds) would hold " +
                         std::to_string(share.Total()) + ", above " + BudgetText());
}

// Adds up what one level can hold at once. Going over is logged as a warning and not as an error,
// because emission then waits and the level still plays.
void CheckLevelParticles(engine::ResourceStore& store, const game::LevelSys& levels, const game::LevelData& level,
                         const std::string& path) {
  std::vector<ParticleShare> shares = MovingShares(store);
  size_t buildings = 0;
  if (const auto* settings = levels.BuildingSetting.get()) {
    auto side = [&](const std::string& key, const game::CharacterData& c) {
      // Each building becomes a share of one instance, so that the message can name the exact
      // entry of the level. Two equal houses are therefore two shares and are compared separately
      // for the largest.
      auto add = [&](const std::string& member, size_t i, const game::BuildingConfig* config) {
        if (!config || !config->buildTemplate) return;  // refused where the level is checked
        shares.push_back({path + ": " + key + "." + member + "[" + std::to_string(i) + "]", config->buildTemplate->Path(),
                          ParticlesOf(config->buildTemplate->Root()), 1});
      };
      // A house finds its config through its WT; the towers all use the one config of the Tower
      // type.
      for (size_t i = 0; i < c.H.size(); ++i) add("H", i, settings->GetHouseConfig(c.H[i].WT));
      for (size_t i = 0; i < c.T.size(); ++i) add("T", i, settings->GetBuildingConfig(game::BuildingsType::Tower));
      buildings += c.H.size() + c.T.size();
    };
    side("Player", level.Player);
    for (size_t i = 0; i < level.AI.size(); ++i) side("AI[" + std::to_string(i) + "]", level.AI[i]);
    if (level.Nplayer) side("Nplayer", *level.Nplayer);
  }
  // Has to follow the sides, because side() does the counting. Without building settings the count
  // stays 0 and so does this share.
  shares.push_back(CaptureShare(store, buildings));
  size_t total = 0;
  const ParticleShare* largest = nullptr;
  for (const ParticleShare& share : shares) {
    total += share.Total();
    // Strictly greater, so the first of equal shares is the one named. The pointer holds because
    // the list no longer grows.
    if (!largest || share.Total() > largest->Total()) largest = &share;
  }
  // The capture share is added even when it is empty, so the list has at least one entry and
  // largest is set whenever the message below is reached.
  if (total <= engine::ParticleSystem::kMaxParticlesAlive) return;
  engine::Log::Info("warning: " + path + ": its buildings, warriors, bullets and effects can hold " + std::to_string(total) +
                    " particles at once, above " + BudgetText() + " (emission waits while it is full); the largest share: " +
                    ShareText(*largest));
}

// Asks whether each template has at its root, and for ways also below it, the components its user
// expects. Settings entries without a template are skipped, while the fixed paths must all have
// one.
void CheckTemplateKinds(engine::ResourceStore& store) {
  const std::string buildingsPath = "ResCfgs/BuildingSettings";
  if (auto buildings = engine::LoadRecord<game::BuildingSettings>(store, buildingsPath)) {
    for (size_t i = 0; i < buildings->buildingConfigs.size(); ++i) {
      const auto& config = buildings->buildingConfigs[i];
      const std::string where = buildingsPath + ": buildingConfigs[" + std::to_string(i) + "].";
      if (const auto* t = config.buildTemplate.get()) Report(where + "buildTemplate", t, BuildingFault(t->Root(), config.buildingsType));
      if (const auto* t = config.wayTemplate.get()) Report(where + "wayTemplate", t, WayFault(t->Root()));
    }
  }
  const std::string skinsPath = "ResCfgs/WarriorSkinSettings";
  if (auto skins = engine::LoadRecord<game::WarriorSkinSettings>(store, skinsPath)) {
    ForEachSkin(*skins, skinsPath, [](const std::string& where, const game::WarriorSkinData& skin) {
      const auto* t = skin.warriorSkinTemplate.get();
      if (!t) return;
      Report(where + ".warriorSkinTemplate", t, RootFault<game::DefaultWarrior>(t->Root(), "DefaultWarrior"));
      CheckWarriorTotal(where + ".warriorSkinTemplate", *t);
    });
  }
  // The game's fixed template paths and what each is instantiated for.
  struct Fixed {
    const char* path;
    // A plain function pointer; the lambdas below capture nothing and so convert to it.
    std::string (*fault)(const Node&);
  };
  const Fixed fixed[] = {
      {game::PathDefine::House, [](const Node& n) { return RootFault<game::House>(n, "House"); }},
      {game::PathDefine::Tower, [](const Node& n) { return RootFault<game::Tower>(n, "Tower"); }},
      {game::PathDefine::Bullet, [](const Node& n) { return RootFault<game::Bullet>(n, "Bullet"); }},
      {game::PathDefine::Obstacle, [](const Node& n) { return RootFault<game::Obstacle>(n, "Obstacle"); }},
      {game::PathDefine::HouseUI, [](const Node& n) { return RootFault<game::HouseUI>(n, "HouseUI"); }},
      {game::PathDefine::Player, [](const Node& n) { return RootFault<game::HumanPlayerController>(n, "HumanPlayerController"); }},
      {game::PathDefine::AI, [](const Node& n) { return RootFault<game::AIPlayerController>(n, "AIPlayerController"); }},
      {game::PathDefine::Neutral, [](const Node& n) { return RootFault<game::PlayerController>(n, "PlayerController"); }},
  };
  for (const Fixed& f : fixed) {
    auto t = store.LoadTemplate(f.path);
    if (!t) {
      // Without this test a template whose file is there but broken would be reported a second
      // time.
      if (!store.FileFor(f.path, ".json")) engine::Log::Error(std::string(f.path) + ": the game needs this template; there is none");
      continue;  // a broken one has been reported
    }
    Report("the game's template path", t.get(), f.fault(t->Root()));
  }
}

void CheckSpriteTexture(engine::ResourceStore& store, const std::string& spritePath) {
  auto sprite = store.Load<engine::Sprite>(spritePath);
  if (!sprite) return;  // reported by the loader
  const std::string where = spritePath + ": texture";
  // Unlike a material path, which may be left empty, a sprite's texture must be named, so the
  // empty name gets its own message before the path is checked.
  if (sprite->texture.empty()) {
    engine::Log::Error(where + ": no texture named");
  } else {
    CheckReference<engine::Texture>(store, where, sprite->texture, ".png", "image");
  }
}

void CheckMaterialPaths(engine::ResourceStore& store) {
  const std::string coloursPath = "ResCfgs/PlayerMaterialSettings";
  if (auto colours = engine::LoadRecord<game::PlayerMaterialSettings>(store, coloursPath)) {
    for (size_t i = 0; i < colours->playerMaterials.size(); ++i) {
      const auto& r = colours->playerMaterials[i];
      const std::string where = coloursPath + ": playerMaterials[" + std::to_string(i) + "].";
      // Pairs each field with the name used in the message. A material field added to the settings
      // is checked only once it is listed here too. The pointers refer to the loaded record, which
      // stays alive through the loop.
      const std::pair<const char*, const std::string*> members[] = {
          {"defaultHouse", &r.defaultHouse},       {"attackHouse", &r.attackHouse},
          {"towerHouse", &r.towerHouse},           {"rocketTowerMaterial", &r.rocketTowerMaterial},
          {"rocketMaterial", &r.rocketMaterial},   {"fortessMaterial", &r.fortessMaterial},
          {"fortessFlagMaterial", &r.fortessFlagMaterial}, {"speedTowerMaterial", &r.speedTowerMaterial},
          {"parachuteMaterial", &r.parachuteMaterial}};
      for (const auto& [name, path] : members) CheckMaterial(store, where + name, *path);
    }
  }
  const std::string skinsPath = "ResCfgs/WarriorSkinSettings";
  if (auto skins = engine::LoadRecord<game::WarriorSkinSettings>(store, skinsPath)) {
    ForEachSkin(*skins, skinsPath, [&](const std::string& where, const game::WarriorSkinData& skin) {
      for (size_t k = 0; k < skin.warriorSkinMaterialsData.size(); ++k)
        CheckMaterial(store, where + ".warriorSkinMaterialsData[" + std::to_string(k) + "].skinMaterial",
                      skin.warriorSkinMaterialsData[k].skinMaterial);
    });
  }
}

// Loads level after level into the given session and does not bring back what was loaded before,
// so the caller cannot count on its earlier level. In each one it asks whether every neutral
// building has a clear line from at least one house the human starts with.
void CheckNeutralsReachable(harness::HeadlessGame& session) {
  game::LevelSys& levels = *session.Game().LevelSys;
  if (!levels.LevelSetting) return;  // reported where it is read
  const auto& entries = levels.LevelSetting->levelConfigs;
  // Two limits apply: the list may hold fewer entries than MaxLevel, or more, and those past
  // MaxLevel are not looked at.
  for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(game::Constant::MaxLevel); ++i) {
    if (entries[i].LevelTemplate) continue;
    // Levels count from 1 and the list from 0, so entry 0 is loaded as level 1.
    const game::Level* level = LoadLevelFromStart(session, static_cast<int>(i + 1));
    if (!level) continue;  // the fault is logged
    // Ray queries see the poses of the last physics step; two frames hold at least one.
    session.Frames(2);
    // May be null; the loop below then skips every controller and the level gets no report.
    const game::PlayerController* human = HumanSide(*level);
    for (const auto& c : level->playerControllers()) {
      const game::PlayerController* neutral = c.Get();
      if (!human || !neutral || neutral->PlayerType() != game::PlayerType::Neutral) continue;
      // Before any capture the neutral owner's list holds its houses, then its towers, as described.
      size_t houses = 0, towers = 0;
      for (const auto& b : neutral->OwnBuildings()) {
        const game::Building* target = b.Get();
        if (!target) continue;
        const bool house = target->BuildingsType() == game::BuildingsType::House;
        // The counters turn the order of the list back into positions in the level's data: the
        // third house gives "Nplayer.H[2]", and the first tower after it "Nplayer.T[0]".
        const std::string key = std::string("Nplayer.") + (house ? "H[" : "T[") + std::to_string(house ? houses++ : towers++) + "]";
        bool reachable = false;
        // One clear line is enough: once reachable is true, the || keeps the remaining houses from
        // being tested.
        for (const auto& own : human->OwnBuildings()) {
          const game::Building* from = own.Get();
          // A tower holds no way; a house holds one at every stage.
          reachable = reachable || (from && from->BuildingsType() == game::BuildingsType::House && !from->IsBlock(*target));
        }
        // Only the starting houses count, so a building that could be reached just from one
        // captured later is reported as well.
        if (!reachable)
          engine::Log::Error(entries[i].LevelCfg + ": " + key +
                             ": no way can reach it from any of the player's starting houses (something stands on "
                             "every straight line to it)");
      }
    }
  }
}

}  // namespace sim
