#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/LayerTable.h"

namespace engine {

class ComponentRegistry;
class Template;

// The resource store over the assets folder. Resource paths are relative, "/"-separated, without
// extension, and exact text ("ResTemplates/level/Game/Bullet" is the file
// <root>/ResTemplates/level/Game/Bullet.json). A path with nothing behind it yields none, silently:
// callers decide whether that is an error. Paths that could leave the folder yield none with an error.
// Several roots are searched in order, the first one holding the file wins: authored assets first,
// then assets that the build generates (synthesised sounds).
class ResourceStore {
 public:
  ResourceStore(std::string root, const ComponentRegistry& registry);
  ResourceStore(std::vector<std::string> roots, const ComponentRegistry& registry);

  // The source assets folder, then the build tree's generated assets.
  static std::vector<std::string> DefaultRoots() { return {WB_ASSETS_DIR, WB_GENERATED_ASSETS_DIR}; }

  const std::string& Root() const { return roots.front(); }
  const std::vector<std::string>& Roots() const { return roots; }
  const ComponentRegistry& Registry() const { return registry; }
  const LayerTable& Layers() const { return layers; }
  LayerTable& Layers() { return layers; }

  // Text of the asset at path (".json" or ".txt" file); none when there is none.
  std::shared_ptr<const std::string> LoadText(const std::string& path);
  // Parsed template; none when there is no file, or (with errors logged) when it is broken. A
  // template whose chain of includes runs deeper than Template::kMaxIncludeDepth is broken by
  // itself, whatever is cached already: cached templates count with their own depth. faultTold
  // says whether a none was explained already (a broken file), so an includer adds nothing to it;
  // a missing file is the includer's to name.
  std::shared_ptr<const Template> LoadTemplate(const std::string& path, bool* faultTold = nullptr);
  // True while a chain that went too deep unwinds: what is loaded meanwhile is not what it is on
  // its own, so it is not cached and nothing is said of it but the chain's one fault.
  bool IncludeChainCut() const { return includeChainCut; }

  // Other asset kinds, registered by the modules that define them (materials, clips, sprites...).
  template <class T>
  using Loader = std::function<std::shared_ptr<const T>(ResourceStore&, const std::string& path)>;
  template <class T>
  void RegisterKind(Loader<T> loader) {
    loaders[std::type_index(typeid(T))] = [loader = std::move(loader)](ResourceStore& s, const std::string& p) {
      return std::static_pointer_cast<const void>(loader(s, p));
    };
  }
  template <class T>
  std::shared_ptr<const T> Load(const std::string& path) {
    return std::static_pointer_cast<const T>(LoadErased(std::type_index(typeid(T)), path));
  }
  // The configuration record at path, read by read and cached by kind and path (LoadRecord in
  // JsonFields.h is the typed form).
  std::shared_ptr<const void> LoadRecordErased(std::type_index kind, const std::string& path,
                                               std::shared_ptr<const void> (*read)(ResourceStore&, const std::string&));
  bool HasLoader(std::type_index kind) const { return loaders.count(kind) != 0; }

  // The file behind a path with the given extension, when it exists.
  std::optional<std::string> FileFor(const std::string& path, std::string_view extension) const;
  static bool IsSafePath(std::string_view path);
  // How many times an asset file has been read (tests check that caches are used).
  long FileReads() const { return fileReads; }
  // Largest file of each kind the store reads; a file past its bound is refused with the reason.
  // Texts (templates, records, levels, trees): the largest shipped one is a few KiB.
  static constexpr size_t kMaxTextBytes = 4 << 20;
  // Images: a 2048 x 2048 RGBA picture compresses to well under this.
  static constexpr size_t kMaxImageBytes = 16 << 20;
  // Sounds: about three minutes of 16-bit stereo at 44.1 kHz.
  static constexpr size_t kMaxSoundBytes = 32 << 20;
  static size_t MaxBytesFor(std::string_view file);
  // Reads a whole file within the bound for its kind; none (reported, naming the file) when it
  // cannot be read or is too long.
  std::optional<std::string> ReadFile(const std::string& file);

  std::shared_ptr<const void> LoadErased(std::type_index kind, const std::string& path);

 private:
  void LoadLayers();

  std::vector<std::string> roots;  // never empty
  const ComponentRegistry& registry;
  LayerTable layers;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> texts;
  struct TemplateEntry {
    std::shared_ptr<const Template> tpl;
    // Templates in its longest chain of includes, itself counted; past the bound when too deep.
    size_t depth = 1;
    bool faultTold = false;
  };
  struct TemplateLoading {
    std::string path;
    size_t deepestInclude = 0;
    long errorsBefore = 0;
  };
  std::shared_ptr<const Template> CutIncludeChain(bool* faultTold);

  std::unordered_map<std::string, TemplateEntry> templates;
  // The chain being read, outermost first: guards cycles and counts depth.
  std::vector<TemplateLoading> templatesLoading;
  bool includeChainCut = false;
  std::unordered_map<std::type_index, std::function<std::shared_ptr<const void>(ResourceStore&, const std::string&)>> loaders;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets;
  long fileReads = 0;
};


}  // namespace engine
