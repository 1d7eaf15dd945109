#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/audio/AudioClip.h"

// The clips that the build synthesises from tools/synth/sounds.json, read back through the
// resource store's second root as the game reads them.

namespace {

struct Expected {
  const char* name;
  double minSeconds;
  double maxSeconds;
  bool loops;
};

const Expected kSounds[] = {
    {"GameplayMusic", 30, 60, true},     {"ButtonClick", 0.02, 0.3, false},   {"CloseWindow", 0.05, 0.6, false},
    {"HouseStageUp", 0.2, 1.5, false},   {"OpenVictoryWindow", 1, 5, false}, {"OpenLoseWindow", 1, 5, false},
    {"HouseLevelDown", 0.05, 0.8, false}, {"HouseMaxLevel", 0.3, 2.5, false}, {"WarriorDeath1", 0.1, 1, false},
    {"WarriorDeath2", 0.1, 1, false},    {"WarriorDeath3", 0.1, 1, false},   {"CoinFly", 0.1, 1, false},
    {"BuildingCaptured", 0.2, 1.5, false}, {"TowerShot", 0.03, 0.5, false}, {"WayLaid", 0.1, 0.8, false},
    {"WayRefused", 0.1, 0.8, false},
};

TEST(GeneratedSounds, EveryGameSoundIsThereCleanAndBelowClipping) {
  engine::ComponentRegistry registry;
  engine::ResourceStore store(engine::ResourceStore::DefaultRoots(), registry);
  engine::RegisterAudioKinds(store);
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    const std::string path = std::string("ResAudios/") + e.name;
    auto clip = store.Load<engine::AudioClip>(path);
    ASSERT_TRUE(clip) << "no " << path << ".ogg under " << WB_GENERATED_ASSETS_DIR;
    EXPECT_EQ(clip->Name(), e.name);
    EXPECT_TRUE(clip->SampleRate() == 22050 || clip->SampleRate() == 44100);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_GE(clip->Length(), e.minSeconds);
    EXPECT_LE(clip->Length(), e.maxSeconds);

    const auto& s = clip->Samples();
    ASSERT_GT(s.size(), 1u);
    double peak = 0, sum = 0, maxStep = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const double v = s[i] / 32768.0;
      peak = std::max(peak, std::abs(v));
      sum += v;
      if (i > 0) maxStep = std::max(maxStep, std::abs(v - s[i - 1] / 32768.0));
    }
    EXPECT_LT(peak, 0.9);   // headroom: no clipping once mixed at full volume
    EXPECT_GT(peak, 0.2);   // and clearly audible
    EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 0.005);  // no DC offset
    const double first = s.front() / 32768.0, last = s.back() / 32768.0;
    if (e.loops) {
      // Wrapping from the end to the start is no bigger a step than the clip takes anywhere else.
      EXPECT_LE(std::abs(first - last), maxStep);
    } else {
      // Soft attack and release: a one-shot starts and ends in silence, so it never clicks. The
      // synthesised clip starts at 0; Ogg Vorbis spreads a fast attack's first milliseconds a little
      // ahead of it (its noise floor near -35 dB), which stays far below a click.
      EXPECT_LT(std::abs(first), 0.03);
      EXPECT_LT(std::abs(last), 0.03);
    }
  }
}

// The page downloads every clip: they travel compressed, and no uncompressed copy goes with them.
TEST(GeneratedSounds, ClipsAreSmallOggFiles) {
  const auto folder = std::filesystem::path(WB_GENERATED_ASSETS_DIR) / "ResAudios";
  uintmax_t total = 0;
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    const auto file = folder / (std::string(e.name) + ".ogg");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(e.name) + ".wav")));
    total += std::filesystem::file_size(file);
  }
  EXPECT_LT(std::filesystem::file_size(folder / "GameplayMusic.ogg"), 512u * 1024);
  EXPECT_LT(total, 1024u * 1024);
}

}  // namespace

namespace {

// Configuration records name clips by resource path, as the warrior parameters do for death sounds.
struct DeathSounds {
  std::vector<std::shared_ptr<const engine::AudioClip>> damageAudios;
  static void Reflect(engine::FieldList<DeathSounds>& f) { f.Add("damageAudios", &DeathSounds::damageAudios); }
};

TEST(GeneratedSounds, RecordsReferToClipsByPath) {
  engine::ComponentRegistry registry;
  engine::ResourceStore store(engine::ResourceStore::DefaultRoots(), registry);
  engine::RegisterAudioKinds(store);
  engine::LogCapture log;
  DeathSounds rec;
  engine::ReadContext ctx("Config/Warrior", &store);
  ASSERT_TRUE(engine::ReadRecord(engine::Json::parse(
      R"({"damageAudios":["ResAudios/WarriorDeath1","ResAudios/WarriorDeath2","ResAudios/WarriorDeath3"]})"), rec, ctx));
  ASSERT_EQ(rec.damageAudios.size(), 3u);
  EXPECT_EQ(rec.damageAudios[2]->Name(), "WarriorDeath3");
  EXPECT_EQ(rec.damageAudios[0], store.Load<engine::AudioClip>("ResAudios/WarriorDeath1"));
  EXPECT_TRUE(log.Lines().empty());

  DeathSounds bad;
  EXPECT_FALSE(engine::ReadRecord(engine::Json::parse(R"({"damageAudios":["ResAudios/WarriorDeath9"]})"), bad, ctx));
  EXPECT_TRUE(log.Contains("Config/Warrior"));
  EXPECT_TRUE(log.Contains("damageAudios"));
}

}  // namespace
