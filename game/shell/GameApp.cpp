#include "game/shell/GameApp.h"

#include "engine/assets/Template.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "game/shell/GameRoot.h"

namespace game {

void RegisterAllTypes(engine::ComponentRegistry& components, engine::TaskRegistry& tasks,
                      engine::VariableTypeRegistry& variableTypes) {
  engine::RegisterBehaviorTreeComponents(components);
}

void InstallRuntime(engine::Scene& scene, engine::ResourceStore& store, const engine::TaskRegistry& tasks,
                    const engine::VariableTypeRegistry& variableTypes) {
  engine::RegisterBehaviorTreeKind(store, tasks, variableTypes);
}

GameApp::GameApp(engine::Platform& platformIn, GameOptions opts) : platform(platformIn), options(std::move(opts)) {
  GameRoot::ResetRegistry();
  RegisterAllTypes(registry, tasks, variableTypes);
  store = std::make_unique<engine::ResourceStore>(options.assetsRoot, registry);
  scene = std::make_unique<engine::Scene>(&platform);
  scene->GetRandom().Seed(options.seed);
  GameRoot::Scene = scene.get();
  InstallRuntime(*scene, *store, tasks, variableTypes);
}

GameApp::~GameApp() {
  scene.reset();
  GameRoot::ResetRegistry();
}

bool GameApp::Boot() {
  auto start = store->LoadTemplate(options.startScene);
  if (!start) {
    engine::Log::Error(options.startScene + ": the start scene cannot be loaded from " + options.assetsRoot);
    return false;
  }
  root = start->Instantiate(*scene);
  return true;
}

void GameApp::RunFrames(int count, float deltaTime) {
  for (int i = 0; i < count; ++i) scene->RunFrame(deltaTime);
}

}  // namespace game
