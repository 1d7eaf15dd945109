/*
 * Ties the game's component, task and variable types to the string names that templates may use
 * for them. RegisterGameComponents fills three registries owned by its caller: the shell physics
 * components go in first, then the game's own components, then the variable types and tasks of the
 * behaviour trees. It creates no scene objects and keeps no state, so its whole effect lies in the
 * registries passed in.
 */
#include "game/root/RegisterGame.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "game/buildings/Bullet.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/level/Obstacle.h"
#include "engine/bt/TaskRegistry.h"
#include "game/players/AIPlayerController.h"
#include "game/players/Attack.h"
#include "game/players/FindAttackTarget.h"
#include "game/players/HumanPlayerController.h"
#include "game/players/PlayerController.h"
#include "game/players/SharedVariables.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/GameContext.h"
#include "game/root/GameRoot.h"
#include "game/shell/RegisterShellPhysics.h"
#include "game/root/StartSys.h"
#include "game/ways/DefaultWarrior.h"
#include "game/ways/WarriorSkinModel.h"
#include "game/ways/Wave.h"
#include "game/ways/WayStandard.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& components, engine::TaskRegistry& tasks,
                            engine::VariableTypeRegistry& variableTypes) {
  RegisterShellPhysicsComponents(components);
  components.Register<GameRoot>("GameRoot");
  // AudioSvc, StartSys and LevelSys are three of the six components GameRoot::InitServices demands
  // on the root object; SaveSvc and ResSvc come from RegisterDataServiceComponents instead.
  components.Register<AudioSvc>("AudioSvc");
  components.Register<StartSys>("StartSys");
  components.Register<LevelSys>("LevelSys");
  components.Register<Level>("Level");
  components.Register<Obstacle>("Obstacle");
  components.Register<House>("House");
  components.Register<AttackHouse>("AttackHouse");
  components.Register<Tower>("Tower");
  components.Register<Bullet>("Bullet");
  // FeedbackFX::Play does not destroy what it places, so an effect goes away by carrying this
  // component on its root.
  components.Register<TimedEffect>("TimedEffect");
  components.Register<DefaultWarrior>("DefaultWarrior");
  components.Register<WarriorSkinModel>("WarriorSkinModel");
  components.Register<HumanPlayerController>("HumanPlayerController");
  components.Register<AIPlayerController>("AIPlayerController");
  components.Register<NeutralPlayerController>("NeutralPlayerController");
  components.Register<WayStandard>("WayStandard");
  components.Register<Wave>("Wave");
  RegisterPlayerVariableTypes(variableTypes);
  tasks.Register<FindAttackTarget>("FindAttackTarget");
  tasks.Register<Attack>("Attack");
}

}  // namespace game
