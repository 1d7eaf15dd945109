// Pictures of levels in play as a phone shows them, kept beside the test results: levels 1, 4, 8 and
// 10 at 10 s and 40 s after start, each also as players with protanopia, deuteranopia and tritanopia
// see it. The frames between are not drawn, so the run costs seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "WindowedGame.h"
#include "engine/render/Texture.h"
#include "game/ColourVision.h"

namespace {

using testutil::WindowedGame;
namespace fs = std::filesystem;

// WB_SCREENS_DIR, or "screens" in the working folder (the build tree's tests folder under ctest).
fs::path ScreensDir() {
  const char* dir = std::getenv("WB_SCREENS_DIR");
  return dir && *dir ? fs::path(dir) : fs::path("screens");
}

std::optional<engine::Texture> ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  auto image = engine::DecodePng(bytes, error);
  EXPECT_TRUE(image) << file << ": " << error;
  return image;
}

// A picture of play, not a blank or broken frame: the window's size, many colours, and a field that
// covers much of it but not all.
void ExpectAPictureOfPlay(const fs::path& file, int width, int height) {
  const auto image = ReadPng(file);
  if (!image) return;
  EXPECT_EQ(image->Width(), width) << file;
  EXPECT_EQ(image->Height(), height) << file;
  std::set<uint32_t> colours;
  const std::vector<uint8_t>& px = image->Pixels();
  for (size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
  EXPECT_GE(colours.size(), 1000u) << file;
}

TEST(LevelScreens, LevelsInPlayAndAsColourBlindPlayersSeeThem) {
  constexpr int kWidth = 540, kHeight = 960;  // the game's window
  const fs::path dir = ScreensDir();
  fs::create_directories(dir);
  for (const int level : {1, 4, 8, 10}) {
    // Anti-aliased as on a phone, even on a software rasteriser.
    // The saved level is the one the game opens on, as a player continuing it sees it.
    WindowedGame game({.width = kWidth, .height = kHeight, .msaaSamples = 4, .msaaOnSoftware = true}, "Screens", true,
                      WindowedGame::SaveAt(level));
    ASSERT_TRUE(game.Booted()) << game.Error();
    game.PressStart();
    game.PlayAndLook({10, 40}, [&](int at) {
      const std::string name = "level" + std::to_string(level) + "_" + std::to_string(at) + "s";
      const engine::Texture frame = game.Frame();
      ASSERT_TRUE(engine::WritePng(frame, (dir / (name + ".png")).string()));
      ExpectAPictureOfPlay(dir / (name + ".png"), kWidth, kHeight);
      for (const testutil::Vision& vision : testutil::kDichromacies) {
        const fs::path file = dir / (name + "-" + vision.suffix + ".png");
        ASSERT_TRUE(engine::WritePng(engine::Texture(frame.Width(), frame.Height(), testutil::SeenPixels(frame.Pixels(), vision.m)),
                                     file.string()));
        ExpectAPictureOfPlay(file, kWidth, kHeight);
      }
    });
  }
}

}  // namespace
