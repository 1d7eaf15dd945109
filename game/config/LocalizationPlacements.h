#pragma once
#include <string>

#include "engine/assets/Reflect.h"

// Localisation keys of the skin catalogue. No game rule reads them; they exist so that catalogue
// assets can be authored and loaded whole.
namespace game::Constants {

struct LocalizationPlacements {
  static constexpr const char* BUTTON_PLAY = "button_play";
  static constexpr const char* BUTTON_NO_ADS_ON_LEVEL = "button_no_ads_on_level";
  static constexpr const char* HEADER_FAILED = "header_failed";
  static constexpr const char* HEADER_VICTORY = "header_victory";
  static constexpr const char* BUTTON_AGAIN = "button_again";
  static constexpr const char* HEADER_LEVEL = "header_level";
  static constexpr const char* SETTINGS = "settings";
  static constexpr const char* VIP_LEFT = "vip_left";
  static constexpr const char* VIP_NO_ADS = "vip_no_ads";
};

struct SkinLocalizationPlacements {
  static constexpr const char* UNIT1 = "garage_name_unit1";
  static constexpr const char* UNIT2 = "garage_name_unit2";
  static constexpr const char* UNIT3 = "garage_name_unit3";
  static constexpr const char* UNIT4 = "garage_name_unit4";
  static constexpr const char* UNIT5 = "garage_name_unit5";
  static constexpr const char* UNIT6 = "garage_name_unit6";
  static constexpr const char* UNIT7 = "garage_name_unit7";
  static constexpr const char* UNIT8 = "garage_name_unit8";
  static constexpr const char* UNIT9 = "garage_name_unit9";
  static constexpr const char* UNIT10 = "garage_name_unit10";
  static constexpr const char* UNIT11 = "garage_name_unit11";
  static constexpr const char* UNIT12 = "garage_name_unit12";
  static constexpr const char* TANK1 = "garage_name_tank1";
  static constexpr const char* TANK2 = "garage_name_tank2";
  static constexpr const char* TANK3 = "garage_name_tank3";
  static constexpr const char* TANK4 = "garage_name_tank4";
  static constexpr const char* TANK5 = "garage_name_tank5";
  static constexpr const char* TANK6 = "garage_name_tank6";
  static constexpr const char* TANK7 = "garage_name_tank7";
  static constexpr const char* TANK8 = "garage_name_tank8";
  static constexpr const char* TANK9 = "garage_name_tank9";
  static constexpr const char* TANK10 = "garage_name_tank10";
  static constexpr const char* TANK11 = "garage_name_tank11";
};

}  // namespace game::Constants

namespace game {

// A localisation key drawn from the key table KeyTable. The game ships no translations, so the
// lookups answer no text rather than the bare key, which a player should never see.
template <class KeyTable>
struct LocalizationPlacement {
  static constexpr const char* SKIN_CUT_OFF_STRING = "garage_name_";
  std::string value;

  static void Reflect(engine::FieldList<LocalizationPlacement>& f) { f.Add("value", &LocalizationPlacement::value); }

  // The translated text of the key; the skin name without SKIN_CUT_OFF_STRING; the text to show.
  // No translation table ships, so each answers no text.
  std::string GetValue() const { return {}; }
  std::string GetSkinValueAfterCutOff() const { return {}; }
  std::string ToString() const { return {}; }
};

}  // namespace game
