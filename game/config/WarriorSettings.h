/*
 * Describes the numbers and sounds of each warrior type and the list that is searched by type. A
 * default-constructed record has the Default type, zero values and no sounds, and Reflect names
 * the members that asset data can fill. Callers get a record from GetWarriorParamsConfig and read
 * it through the accessors.
 */
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

#include "engine/assets/Reflect.h"
#include "engine/core/Random.h"
#include "game/config/GameTypes.h"

namespace game {

// Parameters of one warrior type.
struct WarriorParamsConfig {
  game::WarriorType warriorType = game::WarriorType::Default;
  int32_t attack = 0;
  int32_t defense = 0;
  int32_t hitPoints = 0;
  // Stored as a whole number but handed out as a float by Speed(), so a value of 3 reads as 3.0.
  int32_t speed = 0;
  int32_t countSpawned = 0;
  float speedUpCoefficient = 0;
  float maxSpeed = 0;
  // Shared ownership: a clip returned by RandomDamageAudio stays alive as long as its caller holds
  // it, even if this record goes away.
  std::vector<std::shared_ptr<const engine::AudioClip>> damageAudios;

  game::WarriorType Type() const { return warriorType; }
  int32_t Attack() const { return attack; }
  int32_t Defense() const { return defense; }
  int32_t HitPoints() const { return hitPoints; }
  float Speed() const { return static_cast<float>(speed); }
  int32_t CountSpawned() const { return countSpawned; }
  float SpeedUpCoefficient() const { return speedUpCoefficient; }
  float MaxSpeed() const { return maxSpeed; }
  // One of damageAudios, every one equally likely; none when there are none.
  std::shared_ptr<const engine::AudioClip> RandomDamageAudio(engine::Random& random) const;

  static void Reflect(engine::FieldList<WarriorParamsConfig>& f);
};

struct WarriorSettings {
  std::vector<WarriorParamsConfig> warriorParamsConfig;

  // First record of the type; null when none.
  const WarriorParamsConfig* GetWarriorParamsConfig(game::WarriorType type) const;

  static void Reflect(engine::FieldList<WarriorSettings>& f);
};

}  // namespace game
