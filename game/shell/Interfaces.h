#pragma once
// Interfaces through which buildings, warriors, bullets, ways and the match state meet without
// knowing each other's classes.
#include "engine/core/Math.h"

namespace game {

class Building;
class DefaultWarrior;
class PlayerController;
class WayStandard;

// Called once by the match state when play begins.
class IStartPlay {
 public:
  virtual ~IStartPlay() = default;
  virtual void StartPlay() = 0;
};

// Combatants as towers see them.
class IOwner {
 public:
  virtual ~IOwner() = default;
  virtual PlayerController* Owner() const = 0;
};
class IHP {
 public:
  virtual ~IHP() = default;
  virtual int HP() const = 0;
};
// Lower is preferred by towers: buildings 20, warriors 10.
class IAttackPriority {
 public:
  static constexpr int kWarrior = 10;
  static constexpr int kBuilding = 20;
  // No combatant is preferred to a warrior: a tower holding one keeps it until it leaves or falls.
  static constexpr int kMostPreferred = kWarrior;
  virtual ~IAttackPriority() = default;
  virtual int AttackPriority() const = 0;
};

// Contacts: the arriving object decides what happens.
class ITriggerEnterBuilding {
 public:
  virtual ~ITriggerEnterBuilding() = default;
  virtual void TriggerEnterBuilding(Building& building) = 0;
};
class ITriggerEnterWarrior {
 public:
  virtual ~ITriggerEnterWarrior() = default;
  virtual void TriggerEnterWarrior(DefaultWarrior& warrior, const engine::Vec3& point, const engine::Vec3& direction) = 0;
};
class ITriggerEnterWay {
 public:
  virtual ~ITriggerEnterWay() = default;
  virtual void TriggerEnterWay(WayStandard& way) = 0;
};
// Declared for symmetry with ITriggerEnterWay; nothing implements it.
class ITriggerExitWay {
 public:
  virtual ~ITriggerExitWay() = default;
  virtual void TriggerExitWay(WayStandard& way) = 0;
};

}  // namespace game
