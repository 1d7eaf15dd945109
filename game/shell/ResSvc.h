#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class ResourceStore;
class Template;
// Asset kinds that the render and audio modules define and register with the resource store.
struct Sprite;
class AudioClip;
class Mesh;
class Material;
}  // namespace engine

namespace game {

// What the resource service fetches from. The boot code gives the service the scene's resource
// store (SetStore); tests may count or stand in for the fetches.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) = 0;
  // An asset of a kind registered with the store; none when there is none under the path.
  virtual std::shared_ptr<const void> Load(std::type_index kind, const std::string& path) = 0;
  // The clip under the path to decode by steps; none when the source decodes only whole (Load then).
  virtual std::unique_ptr<engine::ClipDecoding> StartClipDecoding(const std::string&) { return nullptr; }
};

// Fetches from an engine resource store, which must outlive the service (it lives for the run).
class StoreAssetSource final : public AssetSource {
 public:
  explicit StoreAssetSource(engine::ResourceStore& store) : store(store) {}
  std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) override;
  std::shared_ptr<const void> Load(std::type_index kind, const std::string& path) override;
  std::unique_ptr<engine::ClipDecoding> StartClipDecoding(const std::string& path) override;

 private:
  engine::ResourceStore& store;
};

// One kind's cache: path (exact text) to asset or "nothing". Entries are never removed.
template <class T>
class AssetCache {
 public:
  using Map = std::unordered_map<std::string, std::shared_ptr<const T>>;

  // A cached entry is the answer, even with cache false and even when it holds nothing; otherwise
  // fetch() is asked and, with cache true, its answer kept, nothing included.
  template <class Fetch>
  std::shared_ptr<const T> Load(const std::string& path, bool cache, Fetch&& fetch) {
    if (auto it = entries.find(path); it != entries.end()) return it->second;
    std::shared_ptr<const T> result = fetch();
    if (cache) entries.emplace(path, result);
    return result;
  }
  bool Contains(const std::string& path) const { return entries.count(path) != 0; }
  // Keeps an asset fetched another way (a clip decoded by steps) as a load's answer would be kept.
  void Keep(const std::string& path, std::shared_ptr<const T> asset) { entries.emplace(path, std::move(asset)); }
  const Map& Entries() const { return entries; }

 private:
  Map entries;
};

// Loads assets by resource path with one cache per kind, so that each path reaches the store at
// most once. A cached entry is answered even when the caller passes cache false, and "nothing" is
// cached like any asset. Keys are the exact path text.
class ResSvc : public engine::Component {
 public:
  void SetStore(engine::ResourceStore& store);
  void SetSource(std::shared_ptr<AssetSource> source);
  // The engine's scene loader, used by LoadScene.
  void SetSceneLoader(std::function<void(const std::string& sceneName)> loader);

  void InitSvc() {}

  std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path, bool cache);

  // The kinds below are registered with the store by the modules that define them; the template
  // parameter only defers the body until the kind is a complete type at the caller.
  template <class T = engine::Sprite>
  std::shared_ptr<const T> LoadSprite(const std::string& path, bool cache) {
    static_assert(std::is_same_v<T, engine::Sprite>);
    return LoadKind<T>(spriteCache, path, cache);
  }
  template <class T = engine::AudioClip>
  std::shared_ptr<const T> LoadAudioClip(const std::string& path, bool cache) {
    static_assert(std::is_same_v<T, engine::AudioClip>);
    return LoadKind<T>(audioCache, path, cache);
  }
  // The clip under the path to decode by steps, kept with KeepAudioClip when done; none when it is
  // cached already or the source decodes only whole (LoadAudioClip then).
  std::unique_ptr<engine::ClipDecoding> StartAudioClipDecoding(const std::string& path);
  void KeepAudioClip(const std::string& path, std::shared_ptr<const engine::AudioClip> clip) {
    audioCache.Keep(path, std::move(clip));
  }
  template <class T = engine::Mesh>
  std::shared_ptr<const T> LoadMesh(const std::string& path, bool cache) {
    static_assert(std::is_same_v<T, engine::Mesh>);
    return LoadKind<T>(meshCache, path, cache);
  }
  template <class T = engine::Material>
  std::shared_ptr<const T> LoadMaterial(const std::string& path, bool cache) {
    static_assert(std::is_same_v<T, engine::Material>);
    return LoadKind<T>(matCache, path, cache);
  }

  // Replaces the current scene by the named one through the engine's scene loader.
  void LoadScene(const std::string& sceneName);

  const AssetCache<engine::Template>& TemplateCache() const { return templateCache; }
  const AssetCache<engine::Sprite>& SpriteCache() const { return spriteCache; }
  const AssetCache<engine::AudioClip>& AudioCache() const { return audioCache; }
  const AssetCache<engine::Mesh>& MeshCache() const { return meshCache; }
  const AssetCache<engine::Material>& MatCache() const { return matCache; }

 private:
  template <class T>
  std::shared_ptr<const T> LoadKind(AssetCache<T>& entries, const std::string& path, bool cache) {
    if (!entries.Contains(path) && !HasSource()) return nullptr;  // not cached: the store may still come
    return entries.Load(path, cache, [&] {
      return std::static_pointer_cast<const T>(source->Load(std::type_index(typeid(T)), path));
    });
  }
  // Reports a missing source once; true when there is one.
  bool HasSource();

  AssetCache<engine::Template> templateCache;
  AssetCache<engine::Sprite> spriteCache;
  AssetCache<engine::AudioClip> audioCache;
  AssetCache<engine::Mesh> meshCache;
  AssetCache<engine::Material> matCache;
  std::shared_ptr<AssetSource> source;
  std::function<void(const std::string&)> sceneLoader;
  bool missingSourceReported = false;
};

}  // namespace game
