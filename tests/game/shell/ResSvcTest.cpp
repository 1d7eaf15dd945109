/*
 * Checks how the resource service loads and caches assets and how it hands scene changes on. Most
 * tests put a counting source between the service and a real store on a temporary folder, so a
 * cached answer shows as a fetch count that stays put. Others run the service without a store,
 * drive the cache template alone, or replace the scene of a booted game.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/TempFolder.h"
#include "apps/harness/HeadlessGame.h"
#include "game/shell/ResSvc.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

// Counts what reaches the store, per path.
class CountingSource final : public game::AssetSource {
 public:
  explicit CountingSource(engine::ResourceStore& store) : inner(store) {}
  std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) override {
    // Counted before the store is asked, so a path that yields nothing counts as well.
    ++asked[path];
    return inner.LoadTemplate(path);
  }
  std::shared_ptr<const void> Load(std::type_index kind, const std::string& path) override {
    ++asked[path];
    return inner.Load(kind, path);
  }
  // Reading an unasked path through the brackets gives 0.
  std::map<std::string, int> asked;

 private:
  game::StoreAssetSource inner;
};

class ResSvcTest : public ::testing::Test {
 protected:
  ResSvcTest() {
    folder.Write("ResTemplates/Bullet.json", R"({"name":"Bullet"})");
    // Differs from the file above in letter case alone; the folder must keep the two apart for the
    // exact key test.
    folder.Write("ResTemplates/bullet.json", R"({"name":"lower"})");
    service = scene.CreateObject("Root")->AddComponent<game::ResSvc>();
    // The fixture keeps its own share of the source, so the counts stay readable after the service
    // takes it.
    source = std::make_shared<CountingSource>(store);
    service->SetSource(source);
  }
  testutil::TempFolder folder;
  engine::ComponentRegistry registry;
  // Built from the folder and the registry, so it has to be declared after both; members are made
  // in this order and destroyed in reverse.
  engine::ResourceStore store{folder.Path(), registry};
  engine::Scene scene;
  game::ResSvc* service = nullptr;
  std::shared_ptr<CountingSource> source;
};

TEST_F(ResSvcTest, SamePathIsFetchedOnceAndGivesTheSameTemplate) {
  auto first = service->LoadTemplate("ResTemplates/Bullet", true);
  auto second = service->LoadTemplate("ResTemplates/Bullet", true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Root().name, "Bullet");
  // The same object, not an equal one: the cache hands out what it holds.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(source->asked["ResTemplates/Bullet"], 1);
}

TEST_F(ResSvcTest, UncachedLoadsAskTheStoreEachTimeAndLeaveTheCache) {
  EXPECT_TRUE(service->LoadTemplate("ResTemplates/Bullet", false));
  // Loading without the flag reads the cache but adds nothing to it, so the next call goes to the
  // store again.
  EXPECT_FALSE(service->TemplateCache().Contains("ResTemplates/Bullet"));
  EXPECT_TRUE(service->LoadTemplate("ResTemplates/Bullet", false));
  EXPECT_EQ(source->asked["ResTemplates/Bullet"], 2);
}

TEST_F(ResSvcTest, CachedEntryAnswersAnUncachedCall) {
  auto cached = service->LoadTemplate("ResTemplates/Bullet", true);
  // The flag decides whether a result is stored, not whether the cache is consulted.
  auto uncached = service->LoadTemplate("ResTemplates/Bullet", false);
  EXPECT_EQ(cached.get(), uncached.get());
  EXPECT_EQ(source->asked["ResTemplates/Bullet"], 1);
}

TEST_F(ResSvcTest, MissingAssetIsCachedAsNothing) {
  EXPECT_FALSE(service->LoadTemplate("ResTemplates/None", true));
  // The entry exists although it holds nothing. This is how a known miss is told from a path never
  // asked for.
  EXPECT_TRUE(service->TemplateCache().Contains("ResTemplates/None"));
  EXPECT_FALSE(service->LoadTemplate("ResTemplates/None", true));
  EXPECT_FALSE(service->LoadTemplate("ResTemplates/None", false));
  // Three calls, one of them uncached, and a single fetch: the stored miss answers them all.
  EXPECT_EQ(source->asked["ResTemplates/None"], 1);
  // The empty path (the coin template's) follows the same rules.
  EXPECT_FALSE(service->LoadTemplate("", true));
  EXPECT_FALSE(service->LoadTemplate("", true));
  EXPECT_EQ(source->asked[""], 1);
}

TEST_F(ResSvcTest, PathsAreExactTextKeys) {
  auto upper = service->LoadTemplate("ResTemplates/Bullet", true);
  auto lower = service->LoadTemplate("ResTemplates/bullet", true);
  // The doubled slash leads to the same file but is another text, so it gets its own fetch and its
  // own entry.
  auto doubled = service->LoadTemplate("ResTemplates//Bullet", true);
  ASSERT_TRUE(upper && lower);
  EXPECT_NE(upper.get(), lower.get());
  EXPECT_EQ(lower->Root().name, "lower");
  // Three spellings, three entries; nothing is normalised before the lookup.
  EXPECT_EQ(service->TemplateCache().Entries().size(), 3u);
  EXPECT_EQ(source->asked["ResTemplates/Bullet"], 1);
  EXPECT_EQ(source->asked["ResTemplates/bullet"], 1);
  EXPECT_EQ(source->asked["ResTemplates//Bullet"], 1);
  EXPECT_TRUE(doubled);
}

TEST(ResSvc, WithoutAStoreEveryLoadIsNothingReportedOnceAndNotCached) {
  engine::Scene scene;
  auto* service = scene.CreateObject("Root")->AddComponent<game::ResSvc>();
  engine::LogCapture log;
  EXPECT_FALSE(service->LoadTemplate("ResTemplates/Bullet", true));
  EXPECT_FALSE(service->LoadTemplate("ResTemplates/Bullet", true));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("no resource store"));
  // Unlike a miss in a store, this one must not be kept: a cached nothing would go on answering
  // after a store is set, and the load at the end would fail.
  EXPECT_FALSE(service->TemplateCache().Contains("ResTemplates/Bullet"));

  testutil::TempFolder folder;
  folder.Write("ResTemplates/Bullet.json", R"({"name":"Bullet"})");
  engine::ComponentRegistry registry;
  engine::ResourceStore store(folder.Path(), registry);
  service->SetStore(store);
  EXPECT_TRUE(service->LoadTemplate("ResTemplates/Bullet", true));
}

TEST(ResSvc, LoadSceneGoesToTheSceneLoader) {
  engine::Scene scene;
  auto* service = scene.CreateObject("Root")->AddComponent<game::ResSvc>();
  {
    // The capture lives in its own block so that it covers only the call made without a loader.
    engine::LogCapture log;
    service->LoadScene("Start");
    EXPECT_TRUE(log.Contains("no scene loader"));
  }
  std::string asked;
  // The callback writes to a local by reference, so that local has to outlive the calls made
  // through the service.
  service->SetSceneLoader([&](const std::string& name) { asked = name; });
  service->LoadScene("Start");
  EXPECT_EQ(asked, "Start");
}

// The booted game connects the loader: the named scene replaces the running one, never two at once.
TEST(ResSvc, LoadSceneReplacesTheRunningGame) {
  harness::HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(2);
  // A reference that turns false once its object is destroyed. A plain pointer could not tell
  // whether the old root is gone.
  engine::Ref<engine::SceneObject> oldRoot(game.App().Root());
  ASSERT_TRUE(oldRoot);
  {
    // A capture of its own: the message expected here must not reach the later one, which has to
    // stay empty.
    engine::LogCapture log;
    game.Game().ResSvc->LoadScene("NoSuchScene");
    game.Frames(1);
    EXPECT_TRUE(log.Contains("Scenes/NoSuchScene")) << "an unknown scene is named";
    EXPECT_TRUE(oldRoot) << "and the running one stays";
  }
  engine::LogCapture log;
  game.Game().ResSvc->LoadScene("Start");
  game.Frames(1);  // the old scene goes at the end of this frame, the new one comes at the next
  EXPECT_FALSE(oldRoot);
  game.Frames(2);
  // The streamed part is evaluated only when the check fails, that is, when there is a first line
  // to show.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  ASSERT_TRUE(game.App().Root());
  // Two services here would mean that the old scene was still there beside the new one.
  EXPECT_EQ(game.Scene().FindComponents<game::ResSvc>().size(), 1u);
  ASSERT_TRUE(game.Game().WindMgr);
  // Read through the game again, since the windows of the old scene went with it.
  EXPECT_TRUE(game.Game().WindMgr->GetWind<game::StartWind>()->IsOpen());
  EXPECT_FALSE(game.Level().buildings().empty()) << "the new game loaded its level";
}

// The per-kind caches share one rule set; checked here on a plain kind.
TEST(AssetCache, Rules) {
  // One load and what must hold after it. The steps run in order on one cache, so a row builds on
  // those before it: the fetch total stays at 3 on the fourth because the third stored the entry.
  struct Step {
    const char* path;
    bool cache;
    bool storeHasIt;
    bool expectResult;
    int expectFetches;  // total so far
    bool expectCached;
  };
  const Step steps[] = {
      {"a", false, true, true, 1, false},  // uncached load: fetched, cache unchanged
      {"a", false, true, true, 2, false},  // asked again
      {"a", true, true, true, 3, true},    // now cached
      {"a", false, true, true, 3, true},   // cached entry answers cache false
      {"m", true, false, false, 4, true},  // nothing is cached too
      {"m", true, true, false, 4, true},   // and answered without asking, even if the store has it now
      {"M", true, true, true, 5, true},    // letter case makes another key
  };
  game::AssetCache<int> cache;
  int fetches = 0;
  for (const auto& s : steps) {
    // Names the step in a failure message, as all rows share the same checks.
    SCOPED_TRACE(std::string(s.path) + (s.cache ? " cache" : " no cache"));
    // The callback stands for the store and runs only when the cache has no entry, so its counter
    // tells a fetch from a cached answer.
    auto result = cache.Load(s.path, s.cache, [&]() -> std::shared_ptr<const int> {
      ++fetches;
      return s.storeHasIt ? std::make_shared<const int>(fetches) : nullptr;
    });
    EXPECT_EQ(result != nullptr, s.expectResult);
    EXPECT_EQ(fetches, s.expectFetches);
    EXPECT_EQ(cache.Contains(s.path), s.expectCached);
  }
}

// Registered kinds go through the store's loader for that kind.
TEST(ResSvc, StoreSourceUsesRegisteredKinds) {
  // A type known to this test alone, so the loader registered below is the one that can answer for
  // it.
  struct Clip {
    std::string path;
  };
  testutil::TempFolder folder;
  engine::ComponentRegistry registry;
  engine::ResourceStore store(folder.Path(), registry);
  store.RegisterKind<Clip>([](engine::ResourceStore&, const std::string& path) -> std::shared_ptr<const Clip> {
    if (path != "ResAudios/ButtonClick") return nullptr;
    return std::make_shared<const Clip>(Clip{path});
  });
  game::StoreAssetSource source(store);
  // The source returns untyped pointers. The cast back is valid because the kind asked for is the
  // type cast to.
  auto found = std::static_pointer_cast<const Clip>(source.Load(typeid(Clip), "ResAudios/ButtonClick"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, "ResAudios/ButtonClick");
  // The loader knows one path and gives nothing for this one; the source passes that nothing on.
  EXPECT_FALSE(source.Load(typeid(Clip), "ResAudios/"));
}

}  // namespace
