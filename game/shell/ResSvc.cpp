/*
 * Gives the game its assets through an exchangeable source, with the per-kind caches in front of
 * it. A load asks the cache first and needs the source only for a path not yet held there.
 */
#include "game/shell/ResSvc.h"

#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace game {

std::shared_ptr<const engine::Template> StoreAssetSource::LoadTemplate(const std::string& path) {
  return store.LoadTemplate(path);
}

// The type is erased here; ResSvc::LoadKind casts the result back to the type it passed as kind.
std::shared_ptr<const void> StoreAssetSource::Load(std::type_index kind, const std::string& path) {
  return store.LoadErased(kind, path);
}

std::unique_ptr<engine::ClipDecoding> StoreAssetSource::StartClipDecoding(const std::string& path) {
  return engine::StartClipDecoding(store, path);
}

std::unique_ptr<engine::ClipDecoding> ResSvc::StartAudioClipDecoding(const std::string& path) {
  if (audioCache.Contains(path) || !HasSource()) return nullptr;
  return source->StartClipDecoding(path);
}

void ResSvc::SetStore(engine::ResourceStore& store) { source = std::make_shared<StoreAssetSource>(store); }

// The caches are kept, so paths cached earlier still answer with the previous source's assets.
void ResSvc::SetSource(std::shared_ptr<AssetSource> newSource) { source = std::move(newSource); }

void ResSvc::SetSceneLoader(std::function<void(const std::string&)> loader) { sceneLoader = std::move(loader); }

std::shared_ptr<const engine::Template> ResSvc::LoadTemplate(const std::string& path, bool cache) {
  // Without a source nothing is cached, so the same path can still load once one is set.
  if (!templateCache.Contains(path) && !HasSource()) return nullptr;
  return templateCache.Load(path, cache, [&] { return source->LoadTemplate(path); });
}

void ResSvc::LoadScene(const std::string& sceneName) {
  if (!sceneLoader) {
    engine::Log::Error("ResSvc: LoadScene(\"" + sceneName + "\"): no scene loader was given");
    return;
  }
  sceneLoader(sceneName);
}

bool ResSvc::HasSource() {
  if (source) return true;
  // The flag is never reset, so the error is logged once per service, however many loads fail.
  if (!missingSourceReported) {
    engine::Log::Error("ResSvc: no resource store was given; every load yields nothing");
    missingSourceReported = true;
  }
  return false;
}

}  // namespace game
