#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "apps/harness/HeadlessGame.h"
#include "game/TempFolder.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

// A copy of the shipped assets with one JSON file changed by edit.
class BrokenCopy {
 public:
  template <class Edit>
  BrokenCopy(const std::string& file, Edit edit) {
    std::filesystem::copy(WB_ASSETS_DIR, folder.File("assets"), std::filesystem::copy_options::recursive);
    auto json = nlohmann::json::parse(folder.Read("assets/" + file));
    edit(json);
    folder.Write("assets/" + file, json.dump());
  }
  game::GameOptions Options() const {
    game::GameOptions o;
    o.assetRoots.front() = folder.File("assets");
    return o;
  }
  testutil::TempFolder folder;
};

void RemoveChild(nlohmann::json& node, const std::string& name) {
  auto& children = node["children"];
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]["name"] == name) {
      children.erase(i);
      return;
    }
  FAIL() << "no child " << name;
}

// Level 1: two human houses (the default house template) against one computer house.
TEST(BrokenAssets, AHouseTemplateWithoutAChildIsLeftOutAndTheMatchGoesOn) {
  BrokenCopy copy("ResTemplates/level/Houses/House (None).json", [](nlohmann::json& t) { RemoveChild(t, "Debris"); });
  engine::LogCapture log;
  HeadlessGame game({.options = copy.Options()});
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  EXPECT_TRUE(log.Contains("House (None)"));
  EXPECT_TRUE(log.Contains("\"Debris\""));
  EXPECT_TRUE(log.Contains("left out"));
  // Every house of level 1 uses that template: none of them is in the match, and it still runs.
  EXPECT_TRUE(game.Level().buildings().empty());
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(30);
}

TEST(BrokenAssets, AWayTemplateWithoutItsRelaysLaysNoWay) {
  BrokenCopy copy("ResTemplates/level/Game/Way.json", [](nlohmann::json& t) {
    for (auto& line : t["children"]) RemoveChild(line, "Path Physics");
  });
  engine::LogCapture log;
  HeadlessGame game({.options = copy.Options()});
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(1);
  game::Building& mine = *game.Level().buildings()[0].Get();
  game::Building& theirs = *game.Level().buildings()[2].Get();
  mine.CreateWay(theirs);
  game.Frames(2);
  EXPECT_TRUE(log.Contains("Path Physics"));
  EXPECT_EQ(mine.GetWay(theirs), nullptr);
  EXPECT_EQ(mine.NewWay(), nullptr);
  game.Frames(30);  // and the match goes on
  EXPECT_FALSE(game.Level().IsEnd());
}

// A colour no record paints makes the description invalid for this configuration: nothing is built
// from it, and the game keeps running behind the start window.
TEST(BrokenAssets, ALevelWithAColourWithoutARecordIsRefused) {
  BrokenCopy copy("ResCfgs/PlayerMaterialSettings.json", [](nlohmann::json& s) {
    auto& records = s["playerMaterials"];
    for (size_t i = records.size(); i-- > 0;)
      if (records[i]["color"] == 2) records.erase(i);  // no red: level 1's computer player
  });
  engine::LogCapture log;
  HeadlessGame game({.options = copy.Options()});
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  EXPECT_TRUE(log.Contains("ResCfgs/level/Levels/Level1"));
  EXPECT_TRUE(log.Contains("PC"));
  EXPECT_TRUE(game.Level().buildings().empty());
  EXPECT_TRUE(game.Game().WindMgr->GetWind<game::StartWind>()->IsOpen());
  game.Frames(30);
}

}  // namespace
