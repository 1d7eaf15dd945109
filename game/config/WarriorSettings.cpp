/*
 * Registers the warrior parameters by field name, finds the record of a warrior type and draws a
 * random damage sound from it.
 */
#include "engine/assets/JsonFields.h"
#include "game/config/WarriorSettings.h"

namespace game {

void WarriorParamsConfig::Reflect(engine::FieldList<WarriorParamsConfig>& f) {
  f.Add("warriorType", &WarriorParamsConfig::warriorType)
      .Add("attack", &WarriorParamsConfig::attack)
      .Add("defense", &WarriorParamsConfig::defense)
      .Add("hitPoints", &WarriorParamsConfig::hitPoints)
      .Add("speed", &WarriorParamsConfig::speed)
      .Add("countSpawned", &WarriorParamsConfig::countSpawned)
      .Add("speedUpCoefficient", &WarriorParamsConfig::speedUpCoefficient)
      .Add("maxSpeed", &WarriorParamsConfig::maxSpeed)
      .Add("damageAudios", &WarriorParamsConfig::damageAudios);
}

// The generator is passed in by reference, so the draw advances the caller's own random sequence.
std::shared_ptr<const engine::AudioClip> WarriorParamsConfig::RandomDamageAudio(engine::Random& random) const {
  // Leaves before the draw: an empty list has no valid index, and the caller's generator is not
  // advanced. With three clips the call below is Range(0, 3) and gives 0, 1 or 2.
  if (damageAudios.empty()) return nullptr;
  // Same draw as Tools.RandInt(0, count - 1) with both ends inclusive.
  const int index = random.Range(0, static_cast<int>(damageAudios.size()));
  return damageAudios[static_cast<size_t>(index)];
}

void WarriorSettings::Reflect(engine::FieldList<WarriorSettings>& f) {
  f.Add("warriorParamsConfig", &WarriorSettings::warriorParamsConfig);
}

// The scan stops at the first match, so a second record of the same type is never reached. The
// pointer leads into the vector and must not be kept across changes to it.
const WarriorParamsConfig* WarriorSettings::GetWarriorParamsConfig(game::WarriorType type) const {
  for (const auto& record : warriorParamsConfig)
    if (record.warriorType == type) return &record;
  return nullptr;
}

}  // namespace game
