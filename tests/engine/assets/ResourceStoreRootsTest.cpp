/*
 * Checks how a resource store finds files across its roots and refuses oversized ones. Each test
 * builds a small asset tree in the temporary directory, points a store at it, and deletes the tree
 * at the end. Lookups use a path without extension, relative to a root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the text is written out before a
  // store reads it.
  std::ofstream(file, std::ios::binary) << text;
}

TEST(ResourceStoreRoots, EarlierRootWinsAndLaterRootsFillGaps) {
  // The process id keeps test processes running at the same time out of each other's trees;
  // remove_all then clears leftovers from a run that stopped early.
  const fs::path base = fs::temp_directory_path() / ("wb_roots_" + std::to_string(::getpid()));
  fs::remove_all(base);
  WriteFile(base / "a/Config/Both.json", "\"from a\"");
  WriteFile(base / "b/Config/Both.json", "\"from b\"");
  WriteFile(base / "b/Config/OnlyB.json", "\"only b\"");
  WriteFile(base / "b/ResAudios/Beep.wav", "RIFF");

  engine::ComponentRegistry registry;
  // Order sets priority: Both exists under a and b and must come from a, while OnlyB is missing
  // from a and falls through to b.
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
  // The extension is part of the match, so Beep.wav does not satisfy a request for .json.
  EXPECT_FALSE(store.FileFor("ResAudios/Beep", ".json"));

  // One root behaves as before.
  engine::ResourceStore single((base / "b").string(), registry);
  auto text = single.LoadText("Config/Both");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "\"from b\"");
  fs::remove_all(base);
}

// Every file the store reads has a bound for its kind: a longer one is refused, naming the file,
// and is nothing to its caller.
TEST(ResourceStoreRoots, FilesPastTheBoundOfTheirKindAreRefused) {
  const fs::path base = fs::temp_directory_path() / ("wb_bounds_" + std::to_string(::getpid()));
  fs::remove_all(base);
  // The two quotes push the file to kMaxTextBytes + 2 bytes, just past the bound.
  WriteFile(base / "Config/Huge.json", "\"" + std::string(engine::ResourceStore::kMaxTextBytes, 'x') + "\"");
  WriteFile(base / "Config/Fits.json", "\"" + std::string(1000, 'x') + "\"");
  engine::ComponentRegistry registry;
  engine::ResourceStore store(base.string(), registry);
  engine::LogCapture log;
  EXPECT_FALSE(store.LoadText("Config/Huge"));
  // An assertion, because the messages below index the first line.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains((base / "Config/Huge.json").string() + ": is ")) << log.Lines()[0];
  EXPECT_TRUE(log.Contains(std::to_string(engine::ResourceStore::kMaxTextBytes))) << log.Lines()[0];
  EXPECT_TRUE(store.LoadText("Config/Fits"));
  EXPECT_EQ(engine::ResourceStore::MaxBytesFor("a/b.png"), engine::ResourceStore::kMaxImageBytes);
  EXPECT_EQ(engine::ResourceStore::MaxBytesFor("a/b.wav"), engine::ResourceStore::kMaxSoundBytes);
  fs::remove_all(base);
}

}  // namespace
