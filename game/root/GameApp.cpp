/*
 * Assembles the running game and swaps its scenes. The constructor registers the types, creates
 * the store and the scene and installs the systems; Boot then instantiates the start scene. A
 * later change takes two steps: LoadScene destroys the old roots and parks the new template in
 * pendingScene, and SceneSwitch instantiates it in a following Input phase. Both routes end in
 * Instantiate, which connects the new scene's services to the store and the loader.
 */
#include "game/root/GameApp.h"

#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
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
#include "game/root/RegisterGame.h"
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
  RegisterGameComponents(components, tasks, variableTypes);
}

// Runs in the constructor, before Boot loads the first template, so the asset kinds are known to
// the store by then.
void InstallRuntime(engine::Scene& scene, engine::ResourceStore& store, const engine::TaskRegistry& tasks,
                    const engine::VariableTypeRegistry& variableTypes) {
  engine::RegisterBehaviorTreeKind(store, tasks, variableTypes);
  engine::RegisterAudioKinds(store);
  engine::RegisterUiAssetKinds(store);
  engine::RegisterRenderAssets(store);
  engine::AddPhysics(scene, engine::LoadPhysicsSettings(store));
  scene.AddSystem<engine::UiInput>(scene);
  scene.AddSystem<engine::TweenRunner>(scene);
  scene.AddSystem<engine::CameraDirectory>();
}

// Carries out a requested scene load at the first phase of the frame after the request, when the old
// scene's objects are gone.
class SceneSwitch : public engine::SceneSystem {
 public:
  explicit SceneSwitch(GameApp& app) : app(app) {}
  void OnFrame(engine::FramePhase phase) override {
    if (phase != engine::FramePhase::Input || !app.pendingScene) return;
    // The request is moved out and cleared before the scene is made, so a LoadScene call during
    // Instantiate leaves a fresh request that is not wiped afterwards. The local also keeps the
    // template alive meanwhile.
    const auto next = std::move(app.pendingScene);
    app.pendingScene = nullptr;
    app.Instantiate(*next);
  }

 private:
  GameApp& app;
};

GameApp::GameApp(engine::Platform& platformIn, GameOptions opts) : platform(platformIn), options(std::move(opts)) {
  // Fills the registries first, because the store is built on one of them and InstallRuntime
  // passes on the other two.
  RegisterAllTypes(registry, tasks, variableTypes);
  store = std::make_unique<engine::ResourceStore>(options.assetRoots, registry);
  scene = std::make_unique<engine::Scene>(&platform);
  scene->GetRandom().Seed(options.seed);
  context.Scene = scene.get();
  // Set before a scene is instantiated, since game components reach their services through
  // GameContext::Of.
  scene->SetContext(&context);
  InstallRuntime(*scene, *store, tasks, variableTypes);
  scene->AddSystem<SceneSwitch>(*this);
  platform.onPause.Subscribe(pauseHandler);
  if (options.deviceAudio) {
    engine::InstallDeviceAudio(*scene);
  } else {
    engine::InstallHeadlessAudio(*scene);
  }
}

GameApp::~GameApp() {
  // Unsubscribing first keeps a pause from reaching a game that is being torn down. The scene is
  // then released explicitly, while the context, the store and the registries it was set up with
  // still exist.
  platform.onPause.Unsubscribe(pauseHandler);
  scene.reset();
}

bool GameApp::Boot() {
  auto start = store->LoadTemplate(options.startScene);
  if (!start) {
    engine::Log::Error(options.startScene + ": the start scene cannot be loaded");
    return false;
  }
  // Instantiated at once, without pendingScene, as there is no old scene to wait for.
  Instantiate(*start);
  return true;
}

void GameApp::Instantiate(const engine::Template& sceneTemplate) {
  // The services get their store only after this call returns, so code that runs inside it cannot
  // count on one.
  root = sceneTemplate.Instantiate(*scene);
  // The services reach the store and the scene loader through the object the boot code hands them.
  for (auto* res : scene->FindComponents<ResSvc>(true)) {
    res->SetStore(*store);
    res->SetSceneLoader([this](const std::string& name) { LoadScene(name); });
  }
  for (auto* levels : scene->FindComponents<LevelSys>(true)) levels->SetStore(*store);
}

void GameApp::LoadScene(const std::string& name) {
  const std::string path = "Scenes/" + name;
  // Loaded before anything is destroyed, which is what lets a failure leave the current scene
  // untouched.
  auto next = store->LoadTemplate(path);
  if (!next) {
    engine::Log::Error(path + ": the scene cannot be loaded; the current scene stays");
    return;
  }
  // Iterates over a copy of the root list, so destroying objects cannot disturb the loop.
  const std::vector<engine::Transform*> roots = scene->Roots();
  for (engine::Transform* t : roots) scene->Destroy(&t->GetSceneObject());
  // A second request before the switch replaces the first, so the last scene asked for is the one
  // that appears.
  pendingScene = std::move(next);
}

// Each frame gets the same deltaTime; a count of zero or less runs none.
void GameApp::RunFrames(int count, float deltaTime) {
  for (int i = 0; i < count; ++i) RunFrame(deltaTime);
}

}  // namespace game
