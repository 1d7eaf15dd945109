// The owners' colours must stay apart in brightness, not only in hue, so that players who cannot tell
// red from green still tell the sides apart, and every part of a side wears the same colour.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<float> ColorOf(const nlohmann::json& j) { return j.get<std::vector<float>>(); }

float Luma(const std::vector<float>& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

const fs::path kAssets = WB_ASSETS_DIR;
const std::vector<std::string> kSides = {"Blue", "Green", "Red", "Yellow", "Gray"};

TEST(PlayerPalette, SidesDifferInBrightnessFromEachOtherAndFromTheGround) {
  std::vector<float> lumas;
  for (const auto& side : kSides)
    lumas.push_back(Luma(ColorOf(ReadJson(kAssets / "ResMaterials/Players" / side / "House.json")["_Color"])));
  const float grass = Luma(ColorOf(ReadJson(kAssets / "ResMaterials/Environment/Grass.json")["_Color"]));
  for (size_t a = 0; a < kSides.size(); ++a) {
    EXPECT_GE(std::abs(lumas[a] - grass), 0.08f) << kSides[a] << " against the grass";
    for (size_t b = a + 1; b < kSides.size(); ++b)
      EXPECT_GE(std::abs(lumas[a] - lumas[b]), 0.09f) << kSides[a] << " against " << kSides[b];
  }
}

TEST(PlayerPalette, EveryPartOfASideWearsItsHouseColour) {
  const auto settings = ReadJson(kAssets / "ResCfgs/PlayerMaterialSettings.json");
  for (const auto& side : kSides) {
    const auto house = ColorOf(ReadJson(kAssets / "ResMaterials/Players" / side / "House.json")["_Color"]);
    for (const auto& entry : fs::directory_iterator(kAssets / "ResMaterials/Players" / side))
      EXPECT_EQ(ColorOf(ReadJson(entry.path())["_Color"]), house) << entry.path();
    for (const auto& unit : fs::directory_iterator(kAssets / "ResMaterials/Warriors"))
      EXPECT_EQ(ColorOf(ReadJson(unit.path() / (side + ".json"))["_Color"]), house) << unit.path() << " " << side;
    bool found = false;
    for (const auto& m : settings["playerMaterials"])
      if (m["defaultHouse"].get<std::string>().find("/" + side + "/") != std::string::npos) {
        found = true;
        EXPECT_EQ(ColorOf(m["wayColor"]), house) << side << " way colour";
      }
    EXPECT_TRUE(found) << side << " has no entry in PlayerMaterialSettings";
  }
}

}  // namespace
