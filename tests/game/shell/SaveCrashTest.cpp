// A process that keeps saving is killed at random moments; what it leaves behind must always be
// one complete record it wrote, never a torn or empty file.
#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/TempFolder.h"
#include "game/shell/SaveSvc.h"

namespace {

// The child: a save service on a scene of its own, writing records whose two values agree.
[[noreturn]] void SaveForever(const std::string& folder) {
  engine::HeadlessPlatform platform(folder);
  engine::Scene scene(&platform);
  auto* save = scene.CreateObject("Save")->AddComponent<game::SaveSvc>();
  for (int i = 1;; ++i) {
    save->SetCoin(i);
    save->SetCurrentLevelNum(i % 10 + 1);
    save->SaveData();
  }
}

TEST(SaveCrash, AKilledWriterAlwaysLeavesOneCompleteRecord) {
  testutil::TempFolder folder;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicros(2000, 30000);
  int lastCoin = 0;
  bool written = false;
  for (int run = 0; run < 60; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(folder.Path());
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!folder.Exists("SaveData/GameData.json")) {
      EXPECT_FALSE(written) << "run " << run << ": the file vanished after it had been written";
      continue;  // killed before its first save
    }
    const std::string text = folder.Read("SaveData/GameData.json");
    const auto json = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << "run " << run << ": torn file \"" << text << "\"";
    ASSERT_TRUE(json.is_object() && json.size() == 2 && json["Coin"].is_number_integer() &&
                json["CurrentLevelNum"].is_number_integer())
        << text;
    const int coin = json["Coin"].get<int>();
    EXPECT_EQ(json["CurrentLevelNum"].get<int>(), coin % 10 + 1) << text;  // both values of one write
    EXPECT_EQ(text, game::SaveSvc::ToJson({coin % 10 + 1, coin}));
    lastCoin = coin;
    written = true;
  }
  EXPECT_GT(lastCoin, 0);
}

}  // namespace
