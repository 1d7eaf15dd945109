/*
 * Checks how configuration records are looked up, first in small tables made by hand and then in
 * the shipped assets. A lookup answers with the first match, or with null or an empty value if
 * there is none, so the tables put duplicates and near misses around the record that should win.
 * The ShippedConfig tests load their records through the store of a complete app and check that
 * the types and colours asked for are present; the two that cover whole settings also require a
 * silent log.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/config/BuildingSettings.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/config/WarriorSettings.h"
#include "game/config/WarriorSkinSettings.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/root/GameApp.h"

namespace {

using game::BuildingsType;
using game::WarriorType;

// The art name serves as a label: it tells which of several matching records a lookup returned.
game::BuildingConfig Config(BuildingsType type, WarriorType warrior, const char* art) {
  game::BuildingConfig c;
  c.buildingsType = type;
  c.warriorType = warrior;
  c.arts = {art};
  return c;
}

TEST(BuildingSettings, LookupsTakeTheFirstMatch) {
  game::BuildingSettings settings;
  // The order is part of the test: a tower comes first and each sought type has its winner ahead
  // of any duplicate, so a lookup that took the last match or ignored the building type would
  // return another label.
  settings.buildingConfigs = {
      Config(BuildingsType::Tower, WarriorType::Kamikaze, "tower-first"),
      Config(BuildingsType::House, WarriorType::Attack, "attack-first"),
      Config(BuildingsType::House, WarriorType::Default, "default-first"),
      Config(BuildingsType::House, WarriorType::Default, "default-second"),
      Config(BuildingsType::Tower, WarriorType::Default, "tower-second"),
  };
  struct Case {
    int wt;
    const char* art;  // null: no match
  };
  // 1 and 2 find the Default and Attack houses. 3 and 0 match no house, and the towers in the
  // table must not stand in for one.
  const Case houses[] = {{1, "default-first"}, {2, "attack-first"}, {3, nullptr}, {0, nullptr}};
  for (const auto& c : houses) {
    SCOPED_TRACE(c.wt);
    const auto* found = settings.GetHouseConfig(c.wt);
    if (!c.art) {
      EXPECT_EQ(found, nullptr);
      // There is no record to read when none is expected, so the art check below is skipped.
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Arts()[0], c.art);
  }
  // A tower lookup ignores the warrior type; a house lookup never answers a tower record.
  const auto* tower = settings.GetBuildingConfig(BuildingsType::Tower);
  ASSERT_NE(tower, nullptr);
  // This first tower is a Kamikaze record, found without naming a warrior type.
  EXPECT_EQ(tower->Arts()[0], "tower-first");
  EXPECT_EQ(settings.GetBuildingConfig(BuildingsType::Fortess), nullptr);
}

TEST(PlayerMaterialSettings, FirstRecordOfTheColourWinsWhateverItsTheme) {
  game::PlayerMaterialSettings settings;
  auto record = [](int color, int theme, const char* house) {
    game::PlayerMaterialsData d;
    d.color = static_cast<game::PlayersColors>(color);
    d.type = static_cast<game::GameVisualType>(theme);
    d.defaultHouse = house;
    return d;
  };
  // Colour 2 appears with theme 3 and then with theme 0; the first is returned although its theme
  // differs. Colour 0 has no record and gives null.
  settings.playerMaterials = {record(2, 3, "red-theme3"), record(2, 0, "red-military"), record(4, 0, "gray")};
  ASSERT_NE(settings.GetPlayerMaterials(2), nullptr);
  EXPECT_EQ(settings.GetPlayerMaterials(2)->DefaultHouse(), "red-theme3");
  ASSERT_NE(settings.GetPlayerMaterials(4), nullptr);
  EXPECT_EQ(settings.GetPlayerMaterials(4)->DefaultHouse(), "gray");
  EXPECT_EQ(settings.GetPlayerMaterials(0), nullptr);
}

TEST(WarriorSettings, FirstRecordOfTheTypeAndSpeedAsFloat) {
  game::WarriorSettings settings;
  game::WarriorParamsConfig a, b, c;
  a.warriorType = WarriorType::Attack;
  a.attack = 7;
  b.warriorType = WarriorType::Default;
  b.speed = 3;
  b.attack = 1;
  c.warriorType = WarriorType::Default;
  c.attack = 99;
  // a comes first but has another type, and c repeats the type of b, so an attack of 1 can come
  // only from b: a would give 7 and c 99.
  settings.warriorParamsConfig = {a, b, c};
  const auto* found = settings.GetWarriorParamsConfig(WarriorType::Default);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Attack(), 1);
  EXPECT_FLOAT_EQ(found->Speed(), 3.0f);
  EXPECT_EQ(settings.GetWarriorParamsConfig(WarriorType::Kamikaze), nullptr);
}

TEST(WarriorSettings, RandomDamageAudio) {
  engine::Random random(7);
  game::WarriorParamsConfig config;
  // With no clips the result is empty, so callers have to allow for a missing sound.
  EXPECT_FALSE(config.RandomDamageAudio(random));
  auto clip = [](const char* name) { return std::make_shared<const engine::AudioClip>(name, 8000, 1, std::vector<int16_t>{0}); };
  const auto only = clip("only");
  config.damageAudios = {only};
  // Shared pointers compare by address, so this asks for the very same clip and not merely one of
  // the same name.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(config.RandomDamageAudio(random), only);
  config.damageAudios = {clip("a"), clip("b"), clip("c")};
  std::set<std::string> seen;
  // With three clips, 200 even draws would miss one with a chance of about 3 * (2/3)^200, which is
  // practically nil, and the fixed seed makes each run repeat the same draws.
  for (int i = 0; i < 200; ++i) seen.insert(config.RandomDamageAudio(random)->Name());
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST(WarriorSkinSettings, DefaultSkinComesFromTheFirstMilitarySetOnly) {
  auto skin = [](WarriorType type, int id) {
    game::WarriorSkinData s;
    s.warriorSkinType = type;
    s.warriorSkinId = id;
    return s;
  };
  game::WarriorSkinSettings settings;
  game::WarriorSkinsByGameType other, military, laterMilitary;
  other.visualType = static_cast<game::GameVisualType>(2);
  other.defaultSkins = {skin(WarriorType::Default, 100)};
  military.visualType = game::GameVisualType::Military;
  military.defaultSkins = {skin(WarriorType::Attack, 1), skin(WarriorType::Default, 2), skin(WarriorType::Default, 3)};
  laterMilitary.visualType = game::GameVisualType::Military;
  laterMilitary.defaultSkins = {skin(WarriorType::Kamikaze, 4)};
  // The set of another theme comes first, so skin 100 would be returned if the theme were ignored.
  // Kamikaze is held only by the second Military set.
  settings.defaultSkinsByGameType = {other, military, laterMilitary};

  const auto* found = settings.GetDefaultSkin(game::GameVisualType::Military, WarriorType::Default);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->WarriorSkinId(), 2);
  // Null shows that the search stops at the first Military set, even when a later one has the
  // type.
  EXPECT_EQ(settings.GetDefaultSkin(game::GameVisualType::Military, WarriorType::Kamikaze), nullptr);
}

TEST(WarriorSkinSettings, GetMaterialTakesTheFirstEntryOfTheColour) {
  game::WarriorSkinData skin;
  skin.warriorSkinMaterialsData = {{game::PlayersColors::Gray, "gray-1"},
                                   {game::PlayersColors::Blue, "blue"},
                                   {game::PlayersColors::Gray, "gray-2"}};
  // Gray is listed twice, before and after Blue, and the earlier entry wins; a colour with no
  // entry gives an empty value.
  EXPECT_EQ(skin.GetMaterial(game::PlayersColors::Gray), "gray-1");
  EXPECT_EQ(skin.GetMaterial(game::PlayersColors::Blue), "blue");
  EXPECT_FALSE(skin.GetMaterial(game::PlayersColors::Red));
}

// The shipped configuration assets load whole and hold what the levels need. They name templates,
// so the store knows every game type and asset kind.
class ShippedConfig : public ::testing::Test {
 protected:
  // The order of these members matters: app is built on platform, store refers into app, and log
  // comes last so that it captures what is logged once the app exists.
  engine::HeadlessPlatform platform;
  game::GameApp app{platform};
  engine::ResourceStore& store = app.GetStore();
  engine::LogCapture log;
};

TEST_F(ShippedConfig, BuildingSettings) {
  auto settings = engine::LoadRecord<game::BuildingSettings>(store, "ResCfgs/BuildingSettings");
  ASSERT_TRUE(settings);
  for (int wt = 1; wt <= 3; ++wt) {
    const auto* house = settings->GetHouseConfig(wt);
    ASSERT_NE(house, nullptr) << wt;
    EXPECT_GE(house->Arts().size(), 3u);
  }
  const auto* tower = settings->GetBuildingConfig(BuildingsType::Tower);
  ASSERT_NE(tower, nullptr);
  EXPECT_GE(tower->Arts().size(), 3u);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ShippedConfig, ColoursWarriorsAndSkins) {
  auto colours = engine::LoadRecord<game::PlayerMaterialSettings>(store, "ResCfgs/PlayerMaterialSettings");
  auto warriors = engine::LoadRecord<game::WarriorSettings>(store, "ResCfgs/WarriorSettings");
  auto skins = engine::LoadRecord<game::WarriorSkinSettings>(store, "ResCfgs/WarriorSkinSettings");
  // All three are dereferenced below, so the test stops here if one did not load.
  ASSERT_TRUE(colours && warriors && skins);
  for (int c = 0; c <= 4; ++c) EXPECT_NE(colours->GetPlayerMaterials(c), nullptr) << c;
  for (int wt = 1; wt <= 3; ++wt) {
    const auto type = static_cast<WarriorType>(wt);
    const auto* params = warriors->GetWarriorParamsConfig(type);
    ASSERT_NE(params, nullptr) << wt;
    EXPECT_GT(params->HitPoints(), 0);
    EXPECT_GT(params->Speed(), 0);
    const auto* skin = skins->GetDefaultSkin(game::GameVisualType::Military, type);
    ASSERT_NE(skin, nullptr) << wt;
    // Three warrior types by five colours makes fifteen materials that must exist; a failure
    // prints the type and then the colour.
    for (int c = 0; c <= 4; ++c) EXPECT_TRUE(skin->GetMaterial(static_cast<game::PlayersColors>(c))) << wt << " " << c;
  }
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// No translations ship: a skin's name key reads as no text through every lookup, never as the bare key,
// and the key itself is kept.
TEST_F(ShippedConfig, SkinNameKeysAnswerNoTextAndKeepTheKey) {
  auto skins = engine::LoadRecord<game::WarriorSkinSettings>(store, "ResCfgs/WarriorSkinSettings");
  ASSERT_TRUE(skins);
  const auto* skin = skins->GetDefaultSkin(game::GameVisualType::Military, static_cast<WarriorType>(1));
  ASSERT_NE(skin, nullptr);
  // The key of a shipped skin and two fixed ones, held as strings in the list for as long as the
  // loop runs.
  for (const std::string& key : {skin->Name().value, std::string("garage_name_tank3"), std::string("settings")}) {
    game::LocalizationPlacement<game::Constants::SkinLocalizationPlacements> name{key};
    EXPECT_EQ(name.GetValue(), "") << key;
    EXPECT_EQ(name.GetSkinValueAfterCutOff(), "") << key;
    EXPECT_EQ(name.ToString(), "") << key;
    // Checked after the three lookups, so a lookup that changed the stored key would show up here.
    EXPECT_EQ(name.value, key);
  }
}

}  // namespace
