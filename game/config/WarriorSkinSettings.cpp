/*
 * Registers the skin catalogue's nested records by field name and answers two lookups on them.
 * Registration mirrors the nesting: the settings hold theme sets and skins, and a skin holds its
 * materials, ranks and rarity data, each with a Reflect of its own. GetDefaultSkin picks a skin by
 * theme and warrior type, and GetMaterial on that skin then picks the material for a side's
 * colour. Both take the first match, so the order of the lists matters, and both have a result for
 * "not found" that callers must handle.
 */
#include "engine/assets/JsonFields.h"
#include "game/config/WarriorSkinSettings.h"

namespace game {

void WarriorSkinMaterialsData::Reflect(engine::FieldList<WarriorSkinMaterialsData>& f) {
  f.Add("playerColor", &WarriorSkinMaterialsData::playerColor).Add("skinMaterial", &WarriorSkinMaterialsData::skinMaterial);
}

// A field added to this struct must also be added to the chain here, or it is not registered and
// keeps its default.
void SkinRankData::Reflect(engine::FieldList<SkinRankData>& f) {
  f.Add("ceilType", &SkinRankData::ceilType)
      .Add("rankType", &SkinRankData::rankType)
      .Add("needToBeUpgradedForUnlockNext", &SkinRankData::needToBeUpgradedForUnlockNext)
      .Add("startUpgradeBonus", &SkinRankData::startUpgradeBonus)
      .Add("addBonusPerUpgrade", &SkinRankData::addBonusPerUpgrade)
      .Add("startPrice", &SkinRankData::startPrice)
      .Add("upgradePrice", &SkinRankData::upgradePrice)
      .Add("maxUpgradeCount", &SkinRankData::maxUpgradeCount)
      .Add("rankSprite", &SkinRankData::rankSprite);
}

// The names are registered letter for letter, "verticaRankData" included, so a renamed string must
// be changed in the asset data as well.
void WarriorSkinRankData::Reflect(engine::FieldList<WarriorSkinRankData>& f) {
  f.Add("horizontalRankData", &WarriorSkinRankData::horizontalRankData)
      .Add("verticaRankData", &WarriorSkinRankData::verticaRankData);
}

void RaritySkinsDataInfo::Reflect(engine::FieldList<RaritySkinsDataInfo>& f) {
  f.Add("warriorSkinRarity", &RaritySkinsDataInfo::warriorSkinRarity)
      .Add("maxLevel", &RaritySkinsDataInfo::maxLevel)
      .Add("addMovementSpeedBonusPerLevel", &RaritySkinsDataInfo::addMovementSpeedBonusPerLevel)
      .Add("addResurrectionChancePerLevel", &RaritySkinsDataInfo::addResurrectionChancePerLevel)
      .Add("addDoubleUnitChancePerLevel", &RaritySkinsDataInfo::addDoubleUnitChancePerLevel)
      .Add("addGoldBonusPerLevel", &RaritySkinsDataInfo::addGoldBonusPerLevel)
      .Add("addRageChancePerLevel", &RaritySkinsDataInfo::addRageChancePerLevel)
      .Add("startPrice", &RaritySkinsDataInfo::startPrice)
      .Add("addPriceByLevel", &RaritySkinsDataInfo::addPriceByLevel)
      .Add("addPercentToPriceByStage", &RaritySkinsDataInfo::addPercentToPriceByStage)
      .Add("startAddPercentPriceByStage", &RaritySkinsDataInfo::startAddPercentPriceByStage);
}

// The nested members at the end of the chain are records with their own Reflect functions; a
// change to their fields belongs there, not here.
void WarriorSkinData::Reflect(engine::FieldList<WarriorSkinData>& f) {
  f.Add("warriorSkinType", &WarriorSkinData::warriorSkinType)
      .Add("warriorSkinRarity", &WarriorSkinData::warriorSkinRarity)
      .Add("warriorSkinId", &WarriorSkinData::warriorSkinId)
      .Add("skinName", &WarriorSkinData::skinName)
      .Add("warriorSkinTemplate", &WarriorSkinData::warriorSkinTemplate)
      .Add("garageWarriorSkinTemplate", &WarriorSkinData::garageWarriorSkinTemplate)
      .Add("garageWarriorSkinIcon", &WarriorSkinData::garageWarriorSkinIcon)
      .Add("battlePassWarriorSkinIcon", &WarriorSkinData::battlePassWarriorSkinIcon)
      .Add("movementSpeedBonus", &WarriorSkinData::movementSpeedBonus)
      .Add("resurrectionChance", &WarriorSkinData::resurrectionChance)
      .Add("doubleUnitChance", &WarriorSkinData::doubleUnitChance)
      .Add("goldBonus", &WarriorSkinData::goldBonus)
      .Add("rageSkillsType", &WarriorSkinData::rageSkillsType)
      .Add("rageChance", &WarriorSkinData::rageChance)
      .Add("skinExtraStatsType", &WarriorSkinData::skinExtraStatsType)
      .Add("addExtraStatBonusPerStep", &WarriorSkinData::addExtraStatBonusPerStep)
      .Add("isAvailableToSummon", &WarriorSkinData::isAvailableToSummon)
      .Add("warriorSkinMaterialsData", &WarriorSkinData::warriorSkinMaterialsData)
      .Add("warriorSkinRankData", &WarriorSkinData::warriorSkinRankData)
      .Add("skinsDataInfo", &WarriorSkinData::skinsDataInfo);
}

// The result is a copy of the path, so it outlives the skin. An entry for the colour with an empty
// path still returns a value holding an empty string; only a colour without an entry gives
// nullopt. Test the optional itself, not the text.
std::optional<std::string> WarriorSkinData::GetMaterial(game::PlayersColors color) const {
  for (const auto& entry : warriorSkinMaterialsData)
    if (entry.playerColor == color) return entry.skinMaterial;
  return std::nullopt;
}

void WarriorSkinsByGameType::Reflect(engine::FieldList<WarriorSkinsByGameType>& f) {
  f.Add("visualType", &WarriorSkinsByGameType::visualType).Add("defaultSkins", &WarriorSkinsByGameType::defaultSkins);
}

// The default sets and the general skin list are registered separately, and GetDefaultSkin
// searches only the former. A skin listed only in warriorSkinsData is therefore never a default.
void WarriorSkinSettings::Reflect(engine::FieldList<WarriorSkinSettings>& f) {
  f.Add("defaultSkinsByGameType", &WarriorSkinSettings::defaultSkinsByGameType)
      .Add("warriorSkinsData", &WarriorSkinSettings::warriorSkinsData)
      .Add("raritySkinsDataInfo", &WarriorSkinSettings::raritySkinsDataInfo);
}

// The search has two stages, theme first and warrior type second. The pointer returned refers to a
// record inside the nested vectors, so it becomes invalid if those are reloaded or resized.
const WarriorSkinData* WarriorSkinSettings::GetDefaultSkin(game::GameVisualType theme, game::WarriorType type) const {
  for (const auto& set : defaultSkinsByGameType) {
    if (set.visualType != theme) continue;
    for (const auto& skin : set.defaultSkins)
      if (skin.warriorSkinType == type) return &skin;
    // Ends the search once the theme's set has been tried. For example, with two Military sets
    // where only the second has the wanted type, the first set matches the theme, its loop finds
    // nothing, and the result is null.
    return nullptr;
  }
  // Reached only when no set has the theme, which includes an empty list.
  return nullptr;
}

}  // namespace game
