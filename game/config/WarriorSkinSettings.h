/*
 * Defines the skin catalogue as nested plain records, from the settings down to a single colour's
 * material or a single rank. The enums have fixed numbers and an int32_t base, so their values can
 * be stored as integers. Default sets contain complete skin records, not references to the general
 * list. The lookups return either a pointer into these vectors or a copied path, so the settings
 * object has to stay alive and unchanged while a found skin is in use.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/assets/Template.h"
#include "game/config/GameTypes.h"
#include "game/config/LocalizationPlacements.h"

// The warrior skin catalogue. The game rules read a skin's type, template and per-colour material;
// the rest is catalogue data carried so that the assets load whole. Materials and sprites are
// resource paths until the renderer provides those kinds.
namespace game {

// None is 10, not 0, and no enumerator has the value 0, so a zeroed integer is not a valid rarity.
// Records start as Grey, not None.
enum class SkinRarity : int32_t { Grey = 1, Green = 2, Blue = 3, Violet = 4, Gold = 5, Relict = 6, None = 10 };
enum class RageSkillsType : int32_t { None = 0, RageDash = 1, RageFlamethrower = 2 };
// The numbers differ by one from the same names in SkinRankBonusType: MovementSpeed is 1 here and
// 2 there, while 1 there means Gold. Convert by name, never by casting.
enum class SkinStatsType : int32_t { Gold = 0, MovementSpeed = 1, Resurrection = 2, DoubleUnit = 3, Rage = 4 };
enum class SkinRankCeilType : int32_t { Empty = 0, Connect = 1, ConnectArrow = 2, Full = 3 };
// None takes 0, so a rank that has not been filled carries no bonus type. Append new entries with
// fresh numbers, since renumbering would change the meaning of integers already stored.
enum class SkinRankBonusType : int32_t {
  None = 0,
  Gold = 1,
  MovementSpeed = 2,
  Resurrection = 3,
  DoubleUnit = 4,
  Rage = 5,
  DestroyWallTalent = 6,
  MineBlockTalent = 7,
  AddResourceTalent = 8,
  BridgeSpeedTalent = 9,
  TowerShootBlockTalent = 10,
  StrongerAgainstRedTalent = 11,
  StrongerAgainstYellowTalent = 12,
  StrongerAgainstGreenTalent = 13,
};

// Pairs one side colour with one material path. A skin holds a list of these, and GetMaterial uses
// the first whose colour matches, so a repeated colour has no effect there.
struct WarriorSkinMaterialsData {
  game::PlayersColors playerColor = game::PlayersColors::Blue;
  std::string skinMaterial;

  game::PlayersColors PlayerColor() const { return playerColor; }
  const std::string& SkinMaterial() const { return skinMaterial; }

  static void Reflect(engine::FieldList<WarriorSkinMaterialsData>& f);
};

// One rank step: how it is shown, which bonus it gives, and the numbers for its bonus, prices and
// upgrade limit. Nothing here combines these numbers; the struct only carries them.
struct SkinRankData {
  game::SkinRankCeilType ceilType = game::SkinRankCeilType::Empty;
  game::SkinRankBonusType rankType = game::SkinRankBonusType::None;
  int32_t needToBeUpgradedForUnlockNext = 0;
  float startUpgradeBonus = 0;
  float addBonusPerUpgrade = 0;
  int32_t startPrice = 0;
  int32_t upgradePrice = 0;
  int32_t maxUpgradeCount = 0;
  std::string rankSprite;

  static void Reflect(engine::FieldList<SkinRankData>& f);
};

// Groups a single horizontal rank with a list of vertical ones, which may be empty. The horizontal
// rank is held by value and so is always present, with its defaults if it was not filled.
struct WarriorSkinRankData {
  SkinRankData horizontalRankData;
  std::vector<SkinRankData> verticaRankData;

  static void Reflect(engine::FieldList<WarriorSkinRankData>& f);
};

// Level limits, per-level bonuses and prices for one rarity. It is used in two places: as a list
// in the settings and as a separate copy inside each skin, and changing one does not change the
// other.
struct RaritySkinsDataInfo {
  game::SkinRarity warriorSkinRarity = game::SkinRarity::Grey;
  int32_t maxLevel = 0;
  float addMovementSpeedBonusPerLevel = 0;
  float addResurrectionChancePerLevel = 0;
  float addDoubleUnitChancePerLevel = 0;
  float addGoldBonusPerLevel = 0;
  float addRageChancePerLevel = 0;
  int32_t startPrice = 0;
  int32_t addPriceByLevel = 0;
  int32_t addPercentToPriceByStage = 0;
  int32_t startAddPercentPriceByStage = 0;

  static void Reflect(engine::FieldList<RaritySkinsDataInfo>& f);
};

// One skin with its looks, bonuses and progression data. Copying it copies the lists and strings
// but shares the templates, which are held through shared pointers to const.
struct WarriorSkinData {
  game::WarriorType warriorSkinType = game::WarriorType::Default;
  // Separate from the warriorSkinRarity inside skinsDataInfo; the two are filled independently.
  game::SkinRarity warriorSkinRarity = game::SkinRarity::Grey;
  int32_t warriorSkinId = 0;
  LocalizationPlacement<Constants::SkinLocalizationPlacements> skinName;
  // Starts out null, so check it before instantiating.
  std::shared_ptr<const engine::Template> warriorSkinTemplate;
  std::shared_ptr<const engine::Template> garageWarriorSkinTemplate;
  std::string garageWarriorSkinIcon;
  std::string battlePassWarriorSkinIcon;
  float movementSpeedBonus = 0;
  float resurrectionChance = 0;
  float doubleUnitChance = 0;
  float goldBonus = 0;
  game::RageSkillsType rageSkillsType = game::RageSkillsType::None;
  float rageChance = 0;
  game::SkinStatsType skinExtraStatsType = game::SkinStatsType::Gold;
  float addExtraStatBonusPerStep = 0;
  bool isAvailableToSummon = false;
  std::vector<WarriorSkinMaterialsData> warriorSkinMaterialsData;
  // The type needs its game:: prefix because the accessor WarriorSkinRankData() has the same name
  // and hides it within this struct. RageSkillsType is qualified for the same reason.
  std::vector<game::WarriorSkinRankData> warriorSkinRankData;
  RaritySkinsDataInfo skinsDataInfo;

  game::WarriorType WarriorSkinType() const { return warriorSkinType; }
  game::SkinRarity WarriorSkinRarity() const { return warriorSkinRarity; }
  int32_t WarriorSkinId() const { return warriorSkinId; }
  const LocalizationPlacement<Constants::SkinLocalizationPlacements>& Name() const { return skinName; }
  const std::shared_ptr<const engine::Template>& WarriorSkinTemplate() const { return warriorSkinTemplate; }
  const std::string& GarageWarriorSkinIcon() const { return garageWarriorSkinIcon; }
  const std::string& BattlePassWarriorSkinIcon() const { return battlePassWarriorSkinIcon; }
  float MovementSpeedBonus() const { return movementSpeedBonus; }
  float ResurrectionChance() const { return resurrectionChance; }
  float DoubleUnitChance() const { return doubleUnitChance; }
  float GoldBonus() const { return goldBonus; }
  game::RageSkillsType RageSkillsType() const { return rageSkillsType; }
  float RageChance() const { return rageChance; }
  game::SkinStatsType SkinExtraStatsType() const { return skinExtraStatsType; }
  float AddExtraStatBonusPerStep() const { return addExtraStatBonusPerStep; }
  bool IsAvailableToSummon() const { return isAvailableToSummon; }
  const std::vector<game::WarriorSkinRankData>& WarriorSkinRankData() const { return warriorSkinRankData; }
  const RaritySkinsDataInfo& SkinsDataInfo() const { return skinsDataInfo; }

  // The skin material of the first entry for this colour; none when there is none.
  std::optional<std::string> GetMaterial(game::PlayersColors color) const;

  static void Reflect(engine::FieldList<WarriorSkinData>& f);
};

// The default skins of one visual theme. GetDefaultSkin stops at the first set with the requested
// theme, so keep a theme's skins together in a single set.
struct WarriorSkinsByGameType {
  game::GameVisualType visualType = game::GameVisualType::Military;
  std::vector<WarriorSkinData> defaultSkins;

  game::GameVisualType VisualType() const { return visualType; }
  const std::vector<WarriorSkinData>& DefaultSkins() const { return defaultSkins; }

  static void Reflect(engine::FieldList<WarriorSkinsByGameType>& f);
};

struct WarriorSkinSettings {
  std::vector<WarriorSkinsByGameType> defaultSkinsByGameType;
  // Not consulted by GetDefaultSkin; callers reach it through WarriorSkinsData().
  std::vector<WarriorSkinData> warriorSkinsData;
  std::vector<RaritySkinsDataInfo> raritySkinsDataInfo;

  const std::vector<WarriorSkinsByGameType>& DefaultSkinsByGameType() const { return defaultSkinsByGameType; }
  const std::vector<WarriorSkinData>& WarriorSkinsData() const { return warriorSkinsData; }

  // The default skin a house dresses its warriors in: the first skin of this warrior type in the
  // first default set of the theme. Null when the theme has no set or the set no such skin; a
  // later set of the same theme is never consulted.
  const WarriorSkinData* GetDefaultSkin(game::GameVisualType theme, game::WarriorType type) const;

  static void Reflect(engine::FieldList<WarriorSkinSettings>& f);
};

}  // namespace game
