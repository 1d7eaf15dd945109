// The owners' colours must stay apart in brightness, not only in hue, so that players who cannot tell
// red from green still tell the sides apart, and every part of a side wears the same colour.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ColourVision.h"

namespace {

namespace fs = std::filesystem;

// With exceptions turned off, parse returns a discarded value for malformed text instead of
// throwing. A file that cannot be opened is reported here with its path, but the function still
// goes on to parse the empty stream.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<float> ColorOf(const nlohmann::json& j) { return j.get<std::vector<float>>(); }

// The weights add up to 1, so a grey gives back its own channel value, and green alone counts for
// over 70 percent. The channels are weighed as stored, without decoding sRGB, so the thresholds
// below hold only on this scale.
float Luma(const std::vector<float>& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

const fs::path kAssets = WB_ASSETS_DIR;
// These are folder and file names as well as labels. A side added here needs a Players folder, a
// material for each warrior folder and a record in PlayerMaterialSettings.
const std::vector<std::string> kSides = {"Blue", "Green", "Red", "Yellow", "Gray"};

TEST(PlayerPalette, SidesDifferInBrightnessFromEachOtherAndFromTheGround) {
  std::vector<float> lumas;
  for (const auto& side : kSides)
    lumas.push_back(Luma(ColorOf(ReadJson(kAssets / "ResMaterials/Players" / side / "House.json")["_Color"])));
  const float grass = Luma(ColorOf(ReadJson(kAssets / "ResMaterials/Environment/Grass.json")["_Color"]));
  // Five sides give ten pairs, each compared once. With 0.09 between neighbours the lumas must
  // spread over at least 0.36, which leaves little room for a sixth side.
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
    // Walks the folder rather than a list of names, so a material added later is held to the same
    // rule and must have a "_Color".
    for (const auto& entry : fs::directory_iterator(kAssets / "ResMaterials/Players" / side))
      EXPECT_EQ(ColorOf(ReadJson(entry.path())["_Color"]), house) << entry.path();
    for (const auto& unit : fs::directory_iterator(kAssets / "ResMaterials/Warriors"))
      EXPECT_EQ(ColorOf(ReadJson(unit.path() / (side + ".json"))["_Color"]), house) << unit.path() << " " << side;
    // Without this flag a side whose record is missing would pass, because the loop below would
    // compare nothing.
    bool found = false;
    for (const auto& m : settings["playerMaterials"])
      if (m["defaultHouse"].get<std::string>().find("/" + side + "/") != std::string::npos) {
        found = true;
        EXPECT_EQ(ColorOf(m["wayColor"]), house) << side << " way colour";
      }
    EXPECT_TRUE(found) << side << " has no entry in PlayerMaterialSettings";
  }
}

using testutil::Rgb;

// sRGB colour as seen through a vision, in CIELAB (D65).
Rgb SeenLab(const std::vector<float>& srgb, const testutil::Matrix& m) {
  const Rgb seen = testutil::SeenLinear({srgb[0], srgb[1], srgb[2]}, m);
  // Dividing by the D65 white point brings white to about 1 in x, y and z, which gives L 100 and
  // both colour axes near 0.
  const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
  const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
  const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
  // Near black the cube root is replaced by a straight line; the two meet at 0.008856, where both
  // give about 0.207. Black yields 16/116 and so exactly L 0.
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double DeltaE2000(const Rgb& lab1, const Rgb& lab2) {
  constexpr double kPi = 3.14159265358979323846;
  auto rad = [](double deg) { return deg * kPi / 180.0; };
  auto deg = [](double r) { return r * 180.0 / kPi; };
  const double c1 = std::hypot(lab1[1], lab1[2]), c2 = std::hypot(lab2[1], lab2[2]);
  const double cBar7 = std::pow((c1 + c2) / 2, 7);
  // Stretches the a axis for weak colours: g is 0.5 at zero chroma and goes to 0 for strong ones.
  // The constant 25^7 also keeps the division valid when both colours are grey.
  const double g = 0.5 * (1 - std::sqrt(cBar7 / (cBar7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * lab1[1], a2 = (1 + g) * lab2[1];
  const double c1p = std::hypot(a1, lab1[2]), c2p = std::hypot(a2, lab2[2]);
  auto hue = [&](double b, double a) {
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(lab1[2], a1), h2 = hue(lab2[2], a2);
  double dh = 0;
  // Takes the short way round the hue circle, so dh stays within 180 degrees either way: from 350
  // to 10 the plain difference is -340, which becomes 20. A grey has no hue, and dh then stays 0.
  if (c1p * c2p != 0) dh = std::abs(h2 - h1) <= 180 ? h2 - h1 : (h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 + 360);
  const double dL = lab2[0] - lab1[0], dC = c2p - c1p;
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double lBar = (lab1[0] + lab2[0]) / 2, cBarP = (c1p + c2p) / 2;
  // The plain sum is right when one colour is grey: its hue counts as 0, so the sum is the hue of
  // the other. Otherwise the mean must also cross 0 correctly: 350 and 10 give (360 - 360) / 2 =
  // 0, not 180.
  double hBar = h1 + h2;
  if (c1p * c2p != 0)
    hBar = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2 : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
  const double t = 1 - 0.17 * std::cos(rad(hBar - 30)) + 0.24 * std::cos(rad(2 * hBar)) +
                   0.32 * std::cos(rad(3 * hBar + 6)) - 0.20 * std::cos(rad(4 * hBar - 63));
  const double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
  const double cBarP7 = std::pow(cBarP, 7);
  const double rc = 2 * std::sqrt(cBarP7 / (cBarP7 + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * (lBar - 50) * (lBar - 50) / std::sqrt(20 + (lBar - 50) * (lBar - 50));
  const double sc = 1 + 0.045 * cBarP, sh = 1 + 0.015 * cBarP * t;
  // Matters only for blues: dTheta peaks at 30 degrees for a mean hue of 275 and fades quickly on
  // both sides.
  const double rt = -std::sin(rad(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

TEST(PlayerPalette, DeltaE2000MatchesPublishedPairs) {
  // Sharma, Wu and Dalal (2005), test data pairs 1, 7 and 17.
  EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
  // The first colour is a pure grey, so this pair runs through the zero-chroma branches.
  EXPECT_NEAR(DeltaE2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
  // The hues are 0 and a little over 180 degrees, so this pair needs the wrap-around of dh.
  EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {56, -27, -3}), 31.9030, 1e-4);
}

// The five colour records' colours and the field, pairwise, under normal vision and the three
// dichromacies. 12 CIEDE2000 units: clearly different at a glance, not only side by side.
TEST(PlayerPalette, SidesAndFieldStayApartUnderColourBlindness) {
  constexpr double kMinDeltaE = 12;
  const auto settings = ReadJson(kAssets / "ResCfgs/PlayerMaterialSettings.json");
  std::vector<std::pair<std::string, std::vector<float>>> colours;
  // The way colour can stand for the whole side because EveryPartOfASideWearsItsHouseColour ties
  // it to the house and warrior materials.
  for (const auto& record : settings["playerMaterials"])
    colours.emplace_back("colour record " + std::to_string(record["color"].get<int>()), ColorOf(record["wayColor"]));
  // Checked before the field joins the list: one record per side is expected, and six colours then
  // give 15 pairs for each vision.
  ASSERT_EQ(colours.size(), kSides.size());
  colours.emplace_back("field", ColorOf(ReadJson(kAssets / "ResMaterials/Environment/Grass.json")["_Color"]));
  std::vector<testutil::Vision> visions = {testutil::kNormalVision};
  visions.insert(visions.end(), std::begin(testutil::kDichromacies), std::end(testutil::kDichromacies));
  for (const testutil::Vision& vision : visions)
    for (size_t a = 0; a < colours.size(); ++a)
      for (size_t b = a + 1; b < colours.size(); ++b)
        EXPECT_GE(DeltaE2000(SeenLab(colours[a].second, vision.m), SeenLab(colours[b].second, vision.m)), kMinDeltaE)
            << colours[a].first << " against " << colours[b].first << " under " << vision.name;
}

}  // namespace
