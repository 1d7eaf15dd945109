/*
 * Assembles a running game in three stages. The constructor registers the types, then builds the
 * store, the scene and its systems; Boot instantiates the start template and hands the store to
 * the services found in it; RunFrames then advances the scene. Boot must come before the frames,
 * since until then the scene holds none of the start template's objects.
 */
#include "game/shell/GameApp.h"

#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"
#include "game/shell/DataServices.h"
#include "game/shell/GameRoot.h"
#include "game/shell/RegisterGame.h"
#include "game/level/LevelSys.h"
#include "game/shell/ResSvc.h"
#include "game/ui/UiWindows.h"

namespace game {

void RegisterAllTypes(engine::ComponentRegistry& components, engine::TaskRegistry& tasks,
                      engine::VariableTypeRegistry& variableTypes) {
  engine::RegisterBehaviorTreeComponents(components);
  engine::RegisterAudioComponents(components);
  engine::RegisterUiComponents(components);
  RegisterDataServiceComponents(components);
  RegisterUiWindows(components);
  engine::RegisterPhysicsComponents(components);
  engine::RegisterRenderComponents(components);
  // The one call here that receives the task and variable type registries, which InstallRuntime
  // later passes on with the behaviour tree asset kind.
  RegisterGameComponents(components, tasks, variableTypes);
}

void InstallRuntime(engine::Scene& scene, engine::ResourceStore& store, const engine::TaskRegistry& tasks,
                    const engine::VariableTypeRegistry& variableTypes) {
  engine::RegisterBehaviorTreeKind(store, tasks, variableTypes);
  engine::RegisterAudioKinds(store);
  engine::RegisterUiAssetKinds(store);
  engine::RegisterRenderAssets(store);
  // The physics settings are read from the store, so the store must exist before the scene's
  // systems are installed.
  engine::AddPhysics(scene, engine::LoadPhysicsSettings(store));
  scene.AddSystem<engine::UiInput>(scene);
  // TimedEffect::Start looks this system up to grow an effect; without it the effect keeps its
  // size.
  scene.AddSystem<engine::TweenRunner>(scene);
  scene.AddSystem<engine::CameraDirectory>();
}

GameApp::GameApp(engine::Platform& platformIn, GameOptions opts) : platform(platformIn), options(std::move(opts)) {
  GameRoot::ResetRegistry();
  RegisterAllTypes(registry, tasks, variableTypes);
  // The store is given the component registry, so the types are registered first.
  store = std::make_unique<engine::ResourceStore>(options.assetRoots, registry);
  scene = std::make_unique<engine::Scene>(&platform);
  // Seeded before Boot creates any object, so random draws made by the start scene's objects begin
  // from the chosen seed.
  scene->GetRandom().Seed(options.seed);
  GameRoot::Scene = scene.get();
  InstallRuntime(*scene, *store, tasks, variableTypes);
  if (options.deviceAudio) {
    engine::InstallDeviceAudio(*scene);
  } else {
    engine::InstallHeadlessAudio(*scene);
  }
}

GameApp::~GameApp() {
  // The scene goes first, while the store and the registry are still there for objects that use
  // them as they are destroyed.
  scene.reset();
  GameRoot::ResetRegistry();
}

bool GameApp::Boot() {
  auto start = store->LoadTemplate(options.startScene);
  if (!start) {
    engine::Log::Error(options.startScene + ": the start scene cannot be loaded");
    return false;
  }
  // The services exist only once the template is instantiated, so the store is handed over after
  // this and before the caller can run a frame.
  root = start->Instantiate(*scene);
  // The services reach the store through the object the boot code hands them.
  for (auto* res : scene->FindComponents<ResSvc>(true)) res->SetStore(*store);
  for (auto* levels : scene->FindComponents<LevelSys>(true)) levels->SetStore(*store);
  return true;
}

void GameApp::RunFrames(int count, float deltaTime) {
  // Each frame gets the full deltaTime: 120 frames at the default 1/60 advance two seconds. A
  // count of zero or less runs none.
  for (int i = 0; i < count; ++i) scene->RunFrame(deltaTime);
}

}  // namespace game
