#pragma once
#include <string>
#include <vector>

namespace wbapp {

// The resource store's roots for the windowed game: the authored assets, then the generated ones.
std::vector<std::string> AssetRoots();

}  // namespace wbapp
