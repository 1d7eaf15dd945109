#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/ResourceStore.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(ResourceStoreRoots, EarlierRootWinsAndLaterRootsFillGaps) {
  const fs::path base = fs::temp_directory_path() / ("wb_roots_" + std::to_string(::getpid()));
  fs::remove_all(base);
  WriteFile(base / "a/Config/Both.json", "\"from a\"");
  WriteFile(base / "b/Config/Both.json", "\"from b\"");
  WriteFile(base / "b/Config/OnlyB.json", "\"only b\"");
  WriteFile(base / "b/ResAudios/Beep.wav", "RIFF");

  engine::ComponentRegistry registry;
  engine::ResourceStore store({(base / "a").string(), (base / "b").string()}, registry);
  EXPECT_EQ(store.Root(), (base / "a").string());
  ASSERT_EQ(store.Roots().size(), 2u);

  auto both = store.LoadText("Config/Both");
  ASSERT_TRUE(both);
  EXPECT_EQ(*both, "\"from a\"");
  auto onlyB = store.LoadText("Config/OnlyB");
  ASSERT_TRUE(onlyB);
  EXPECT_EQ(*onlyB, "\"only b\"");
  EXPECT_FALSE(store.LoadText("Config/Nowhere"));
  EXPECT_EQ(store.FileFor("ResAudios/Beep", ".wav"), (base / "b/ResAudios/Beep.wav").string());
  EXPECT_FALSE(store.FileFor("ResAudios/Beep", ".json"));

  // One root behaves as before.
  engine::ResourceStore single((base / "b").string(), registry);
  auto text = single.LoadText("Config/Both");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "\"from b\"");
  fs::remove_all(base);
}

}  // namespace
