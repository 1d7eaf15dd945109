/*
 * Ties the names used in templates to the window manager, the windows and their helper components.
 */
#include "game/ui/UiWindows.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "game/ui/Coach.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/FailWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/ScrollList.h"
#include "game/ui/ScrollViewEX.h"
#include "game/ui/UiAdaptScreenSafeArea.h"
#include "game/ui/LevelWind.h"
#include "game/ui/SetupWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"

namespace game {

// Each string is a key of its own, separate from the C++ class name: after renaming a class, keep
// its string or change the templates with it. WindowBase has no entry, as it serves only as a
// base.
void RegisterUiWindows(engine::ComponentRegistry& registry) {
  registry.Register<WindMgr>("WindMgr");
  registry.Register<StartWind>("StartWind");
  registry.Register<LevelWind>("LevelWind");
  registry.Register<WinWind>("WinWind");
  registry.Register<FailWind>("FailWind");
  registry.Register<SetupWind>("SetupWind");
  registry.Register<DynamicWind>("DynamicWind");
  registry.Register<HouseUI>("HouseUI");
  registry.Register<Coach>("Coach");
  registry.Register<ScrollViewEX>("ScrollViewEX");
  registry.Register<ScrollList>("ScrollList");
  registry.Register<UiAdaptScreenSafeArea>("UiAdaptScreenSafeArea");
}

}  // namespace game
