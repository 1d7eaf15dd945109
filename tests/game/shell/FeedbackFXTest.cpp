// The feedback effects in play: where they are placed, how long they stay, and a game that goes on
// without them when their templates are missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "apps/harness/HeadlessGame.h"
#include "game/TempFolder.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/HapticBackend.h"
#include "game/buildings/Building.h"
#include "game/buildings/Tower.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/PathDefine.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/ResSvc.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

// The real store with the feedback templates taken away.
class WithoutEffects final : public game::AssetSource {
 public:
  explicit WithoutEffects(engine::ResourceStore& store) : real(store) {}
  std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) override {
    for (const char* hidden : {game::FeedbackFX::kCaptureBurst, game::FeedbackFX::kHitSparks, game::FeedbackFX::kRefusedMark})
      if (path == hidden) return nullptr;
    return real.LoadTemplate(path);
  }
  std::shared_ptr<const void> Load(std::type_index kind, const std::string& path) override { return real.Load(kind, path); }

 private:
  game::StoreAssetSource real;
};

int EffectsUnder(engine::Transform& root, const std::string& name) {
  int n = 0;
  for (const engine::Transform* child : root.Children())
    if (child->GetSceneObject().Name() == name && !child->GetSceneObject().IsDestroyRequested()) ++n;
  return n;
}

struct Match {
  explicit Match(game::GameOptions options = {}) : game({.options = std::move(options)}) {}
  HeadlessGame game;
  game::Building* human = nullptr;
  game::Building* enemy = nullptr;
  bool Start(bool boot = true) {
    if (boot && !game.Boot()) return false;
    game.Game().LevelSys->LoadLevel(1);
    game.Frames(2);
    game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    game.Frames(2);
    human = game.Level().buildings()[0].Get();
    enemy = game.Level().buildings()[2].Get();
    return human && enemy && human->Owner() != enemy->Owner();
  }
  void Capture(game::Building& b, game::PlayerController& by) {
    b.Damage(b.Level(), &by);
    b.Damage(1, &by);
  }
  engine::Transform& LevelRoot() { return *game.Level().LevelTF.Get(); }
  // Lays a way from the human's house to the enemy's and runs until its warriors have struck the enemy
  // house the given number of times (a strike lowers its level; its production raises it), or 30 s.
  int Strikes(int wanted) {
    human->CreateWay(*enemy);
    int strikes = 0;
    for (int frames = 0; strikes < wanted && frames < 60 * 30; ++frames) {
      const int level = enemy->Level();
      game.Frames(1);
      strikes += enemy->Level() < level;
    }
    return strikes;
  }
};

TEST(FeedbackFX, CaptureBurstsAtTheBuildingInTheNewOwnersColourAndLeavesAfterItsLifetime) {
  Match m;
  ASSERT_TRUE(m.Start());
  m.Capture(*m.enemy, *m.human->Owner());
  ASSERT_EQ(m.enemy->Owner(), m.human->Owner());
  ASSERT_EQ(EffectsUnder(m.LevelRoot(), "CaptureBurst"), 1);
  engine::Transform* burst = nullptr;
  for (engine::Transform* child : m.LevelRoot().Children())
    if (child->GetSceneObject().Name() == "CaptureBurst") burst = child;
  ASSERT_TRUE(burst);
  EXPECT_EQ(burst->Position(), m.enemy->GetTransform().Position());
  auto* particles = burst->GetSceneObject().GetComponentInChildren<engine::ParticleSystem>();
  ASSERT_TRUE(particles);
  const engine::Vec4 own = m.human->PlayerMaterialsData()->wayColor;
  EXPECT_EQ(engine::Vec3(particles->startColor), engine::Vec3(own));
  EXPECT_TRUE(particles->IsPlaying());
  m.game.Frames(30);
  EXPECT_EQ(EffectsUnder(m.LevelRoot(), "CaptureBurst"), 1);
  m.game.Frames(40);  // past its second of life
  EXPECT_EQ(EffectsUnder(m.LevelRoot(), "CaptureBurst"), 0);
}

engine::RecordingAudioBackend& Recording(HeadlessGame& g) {
  return *g.Scene().GetSystem<engine::AudioSystem>()->BackendAs<engine::RecordingAudioBackend>();
}
engine::RecordingHapticBackend& Haptics(HeadlessGame& g) {
  return *g.Scene().GetSystem<engine::HapticSystem>()->BackendAs<engine::RecordingHapticBackend>();
}
// Plays of a clip, and where (the scene object that played it).
std::vector<std::string> PlaysOf(HeadlessGame& g, const std::string& clip) {
  std::vector<std::string> at;
  for (const auto& e : Recording(g).Plays())
    if (e.clip == clip) at.push_back(e.objectName);
  return at;
}
size_t LightPulses(HeadlessGame& g) {
  size_t n = 0;
  for (const auto& p : Haptics(g).Pulses()) n += p.kind == engine::HapticKind::UltraLight;
  return n;
}

// A capture sounds at the building taken; the player's building taken also gives a short pulse, the
// player taking one does not; with the sound switch off nothing sounds.
TEST(FeedbackFX, ACaptureSoundsAtTheBuildingAndThePlayersLossPulses) {
  for (const bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    Match m;
    ASSERT_TRUE(m.Start());
    m.game.Game().AudioSvc->SetAudio(soundOn);
    Recording(m.game).Clear(m.game.Scene().GetTime().time);
    Haptics(m.game).Clear();
    game::PlayerController& enemySide = *m.enemy->Owner();
    m.Capture(*m.enemy, *m.human->Owner());
    const auto taken = PlaysOf(m.game, game::PathDefine::CaptureMusic);
    EXPECT_EQ(taken, soundOn ? std::vector<std::string>{m.enemy->GetSceneObject().Name()} : std::vector<std::string>{});
    EXPECT_EQ(LightPulses(m.game), 0u) << "the player took it";
    m.Capture(*m.human, enemySide);
    EXPECT_EQ(PlaysOf(m.game, game::PathDefine::CaptureMusic).size(), soundOn ? 2u : 0u);
    EXPECT_EQ(LightPulses(m.game), 1u) << "the player's building was taken";
  }
}

// Every shot of a tower sounds at the tower, at most once in each short quiet time.
TEST(FeedbackFX, ATowersShotSoundsAtTheTowerKeptApartByAQuietTime) {
  Match m;
  ASSERT_TRUE(m.game.Boot());
  m.game.Game().LevelSys->LoadLevel(4);
  m.game.Frames(2);
  m.game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  m.game.Frames(2);
  game::Tower* tower = nullptr;
  for (const auto& b : m.game.Level().buildings())
    if (auto* t = dynamic_cast<game::Tower*>(b.Get()); t && !tower) tower = t;
  ASSERT_TRUE(tower);
  // Towers may have fired already: wait out their quiet time.
  const auto& quiet = m.game.Game().AudioSvc->IntervalDict();
  for (int frames = 0; frames < 60 && quiet.count("TowerShot") && quiet.at("TowerShot") > 0; ++frames) m.game.Frames(1);
  Recording(m.game).Clear(m.game.Scene().GetTime().time);
  tower->Attack();
  tower->Attack();
  EXPECT_EQ(PlaysOf(m.game, game::PathDefine::TowerShotMusic), std::vector<std::string>{tower->GetSceneObject().Name()});
  m.game.Frames(static_cast<int>(game::Tower::kShotQuietSeconds * 60) + 2);
  const size_t before = PlaysOf(m.game, game::PathDefine::TowerShotMusic).size();
  for (int frames = 0; frames < 60 && quiet.at("TowerShot") > 0; ++frames) m.game.Frames(1);
  tower->Attack();
  EXPECT_EQ(PlaysOf(m.game, game::PathDefine::TowerShotMusic).size(), before + 1);
}

TEST(FeedbackFX, MissingTemplatesAreReportedOnceAndPlayGoesOn) {
  Match m;
  ASSERT_TRUE(m.game.Boot());
  m.game.Game().ResSvc->SetSource(std::make_shared<WithoutEffects>(m.game.App().GetStore()));
  engine::LogCapture log;
  ASSERT_TRUE(m.Start(false));
  // The computer takes one of the human's houses and the human takes it back: two captures, no end.
  game::Building* house = m.game.Level().buildings()[1].Get();
  game::PlayerController* human = m.human->Owner();
  m.Capture(*house, *m.enemy->Owner());
  m.Capture(*house, *human);
  m.game.Frames(5);
  EXPECT_EQ(house->Owner(), human);
  EXPECT_EQ(EffectsUnder(m.LevelRoot(), "CaptureBurst"), 0);
  EXPECT_EQ(m.Strikes(2), 2);
  EXPECT_EQ(EffectsUnder(m.LevelRoot(), "HitSparks"), 0);
  int burstMessages = 0, sparkMessages = 0;
  for (const std::string& line : log.Lines()) {
    burstMessages += line.find(game::FeedbackFX::kCaptureBurst) != std::string::npos;
    sparkMessages += line.find(game::FeedbackFX::kHitSparks) != std::string::npos;
  }
  EXPECT_EQ(burstMessages, 1);
  EXPECT_EQ(sparkMessages, 1);
  m.game.Frames(120);  // the match plays on
  EXPECT_FALSE(m.game.Level().IsEnd());
}

// An effect whose picture names a texture that is not there: the same as no effect, one message.
TEST(FeedbackFX, AMissingEffectTextureIsReportedOnceAndPlayGoesOn) {
  testutil::TempFolder overlay;
  overlay.Write("ResMaterials/Effects/Textured.json",
                R"({"transparent": true, "_Color": [1, 1, 1, 1], "_MainTex": "ResTextures/Effects/Spark"})");
  overlay.Write("ResTemplates/level/Game/HitSparks.json", R"({"name": "HitSparks", "components": [
    {"type": "TimedEffect", "seconds": 0.6},
    {"type": "ParticleSystem", "burstCount": 10, "material": "ResMaterials/Effects/Textured"}]})");
  game::GameOptions options;
  options.assetRoots.insert(options.assetRoots.begin(), overlay.Path());
  Match m(options);
  engine::LogCapture log;
  ASSERT_TRUE(m.Start());
  EXPECT_EQ(m.Strikes(3), 3) << "warriors strike the enemy house";
  EXPECT_EQ(EffectsUnder(m.LevelRoot(), "HitSparks"), 0);
  ASSERT_EQ(log.Lines().size(), 1u) << "one message for the one fault, however many strikes";
  EXPECT_NE(log.Lines()[0].find("ResMaterials/Effects/Textured"), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("ResTextures/Effects/Spark"), std::string::npos) << log.Lines()[0];
  m.game.Frames(120);
  EXPECT_FALSE(m.game.Level().IsEnd());
}

}  // namespace
