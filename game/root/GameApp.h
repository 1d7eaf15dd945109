#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/bt/TaskRegistry.h"
#include "engine/bt/Variable.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "game/shell/GameContext.h"

namespace game {

struct GameOptions {
  // Resource store roots in search order: the authored assets, then those generated at build time.
  std::vector<std::string> assetRoots = engine::ResourceStore::DefaultRoots();
  // Real sound and vibration devices (the windowed game); otherwise recording backends.
  bool deviceAudio = false;
  // The template the game boots from: the root object with the services, the level, the camera and
  // the windows.
  std::string startScene = "Scenes/Start";
  // Seed of the scene's shared random generator.
  uint64_t seed = 1;
};

// Builds what the game runs on — the component types, the resource store, the scene and its systems —
// and instantiates the start scene. The windowed game, the command-line tool and the tests all boot
// through it, so they run the same game.
class GameApp {
 public:
  explicit GameApp(engine::Platform& platform, GameOptions options = {});
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Instantiates the start scene; false (with the fault logged) when it cannot be loaded.
  bool Boot();
  // The scene loader of the resource service: the scene "Scenes/<name>" replaces every object of the
  // running one. The old objects go at the end of this frame and the new scene is instantiated at the
  // start of the next, so no frame runs two game roots. An unknown name is reported and changes nothing.
  void LoadScene(const std::string& name);
  // While the platform is paused (minimised, in the background, without focus) frames run with no
  // game time, so the match holds where it stood; drawing and the window go on.
  void RunFrame(float deltaTime) { scene->RunFrame(paused ? 0.0f : deltaTime); }
  void RunFrames(int count, float deltaTime = 1.0f / 60.0f);

  engine::Scene& GetScene() { return *scene; }
  engine::ResourceStore& GetStore() { return *store; }
  const engine::ComponentRegistry& GetRegistry() const { return registry; }
  // For tools and tests that add their own component types before Boot.
  engine::ComponentRegistry& MutableRegistry() { return registry; }
  engine::Platform& GetPlatform() { return platform; }
  bool Paused() const { return paused; }

  engine::SceneObject* Root() const { return root.Get(); }
  // This game's registry (what GameContext::Of reads in its scene).
  GameContext& Context() { return context; }
  const GameContext& Context() const { return context; }

 private:
  engine::Platform& platform;
  GameOptions options;
  engine::ComponentRegistry registry;
  engine::TaskRegistry tasks;
  engine::VariableTypeRegistry variableTypes;
  std::unique_ptr<engine::ResourceStore> store;
  GameContext context;  // outlives the scene, whose objects read it until they are gone
  std::unique_ptr<engine::Scene> scene;  // after the store: destroyed first
  engine::Ref<engine::SceneObject> root;
  std::shared_ptr<const engine::Template> pendingScene;
  bool paused = false;
  const engine::Callback<bool> pauseHandler = [this](bool nowPaused) { paused = nowPaused; };

  void Instantiate(const engine::Template& sceneTemplate);
  friend class SceneSwitch;
};

// Every component type, task type and variable type the game's templates may name.
void RegisterAllTypes(engine::ComponentRegistry& components, engine::TaskRegistry& tasks,
                      engine::VariableTypeRegistry& variableTypes);
// Asset kinds and scene systems that live with a store and a scene.
void InstallRuntime(engine::Scene& scene, engine::ResourceStore& store, const engine::TaskRegistry& tasks,
                    const engine::VariableTypeRegistry& variableTypes);

}  // namespace game
