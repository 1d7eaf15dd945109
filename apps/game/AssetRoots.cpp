#include "apps/game/AssetRoots.h"

#include <SDL.h>

#include <filesystem>
#include <utility>

#include "engine/assets/ResourceStore.h"

namespace wbapp {

#ifdef __EMSCRIPTEN__
// Where the page's asset bundle puts them.
std::vector<std::string> AssetRoots() { return {"/assets", "/generated-assets"}; }
#else
// Found from the executable: installed (<prefix>/bin with <prefix>/share/waybound), or in the build tree
// (build/<preset>/apps/game beside build/<preset>/generated-assets); the folders the build was
// configured with last, for a binary moved elsewhere.
std::vector<std::string> AssetRoots() {
  namespace fs = std::filesystem;
  char* basePath = SDL_GetBasePath();
  if (!basePath) return engine::ResourceStore::DefaultRoots();
  const fs::path base(basePath);
  SDL_free(basePath);
  const std::pair<fs::path, fs::path> layouts[] = {
      {base / "../share/waybound/assets", base / "../share/waybound/generated-assets"},
      {base / "../../../../assets", base / "../../generated-assets"},
  };
  std::error_code ec;
  for (const auto& [assets, generated] : layouts)
    if (fs::is_directory(assets / "Scenes", ec) && fs::is_directory(generated, ec))
      return {assets.lexically_normal().string(), generated.lexically_normal().string()};
  return engine::ResourceStore::DefaultRoots();
}
#endif

}  // namespace wbapp
