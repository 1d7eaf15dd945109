/*
 * Builds a headless scene in which UI tests spawn objects from JSON and step time by hand. The
 * constructor links scene and context, registers component types and asset kinds, then adds the
 * input and tween systems and the two services. Spawn parses against that same registry and store,
 * so a test can spawn as soon as the rig exists and then advance it with Run.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSetup.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RenderComponents.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/ui/UiWindows.h"

namespace overlaytest {

// A scene with the real resource store, the UI, tween, input and headless audio systems, the game's UI
// component types and the resource and audio services in the scene's game registry.
struct OverlayRig {
  // Declaration order matters: the store takes the registry and the scene takes the platform's
  // address, so each is built before its user and destroyed after it.
  engine::ComponentRegistry registry;
  engine::ResourceStore store{WB_ASSETS_DIR, registry};
  engine::HeadlessPlatform platform;
  game::GameContext context;
  engine::Scene scene{&platform};
  game::ResSvc* res = nullptr;

  explicit OverlayRig(int width = 1080, int height = 1920) : platform("", width, height) {
    context.Scene = &scene;
    scene.SetContext(&context);
    engine::RegisterUiComponents(registry);
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterUiAssetKinds(store);
    engine::RegisterAudioKinds(store);
    engine::InstallHeadlessAudio(scene);
    game::RegisterUiWindows(registry);
    scene.AddSystem<engine::UiInput>(scene);
    scene.AddSystem<engine::TweenRunner>(scene);
    engine::SceneObject* services = scene.CreateObject("Services");
    res = services->AddComponent<game::ResSvc>();
    res->SetStore(store);
    context.ResSvc = res;
    context.AudioSvc = services->AddComponent<game::AudioSvc>();
  }

  engine::SceneObject* Spawn(const char* json) {
    auto t = engine::ParseTemplate(engine::Json::parse(json), "mem/OverlayTest", store);
    // The expectation only records the failure; a bad template still returns null, which the
    // caller must not dereference.
    EXPECT_TRUE(t) << "test template does not parse";
    return t ? t->Instantiate(scene) : nullptr;
  }
  // Runs frames of 1/60 s until the given game time has passed.
  void Run(float seconds) {
    // Adding a half rounds to the nearest frame: 0.6 s gives about 36.5, cut to 36, where a
    // product just under 36 would otherwise lose a frame.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) scene.RunFrame(1.0f / 60.0f);
  }
  float Now() const { return static_cast<float>(scene.GetTime().time); }
};

}  // namespace overlaytest
