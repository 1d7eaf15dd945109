#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/CommandRun.h"
#include "engine/platform/Storage.h"
#include "game/TempFolder.h"
#include "game/shell/SaveSvc.h"

namespace {

using SimRun = testutil::CommandRun;

// The arguments pass through a shell as one string. The status is the program's exit code, or -1
// when it could not be started or did not exit normally.
SimRun Sim(const std::string& arguments) { return testutil::RunCommand(std::string(WB_SIM_BINARY) + " " + arguments); }

// The JSON line that a command printed among its messages.
nlohmann::json LastJsonLine(const std::string& out) {
  // Walks backwards line by line. For "a\n{\"x\":1}\n" (10 characters) the first pass sees the
  // empty text after the last newline and sets end to 9; the second finds the newline at 1 and
  // takes the 7 characters from 2.
  size_t end = out.size();
  while (end > 0) {
    size_t start = out.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::string line = out.substr(start, end - start);
    // Exceptions are off, so a malformed line gives a discarded value, for which is_object is
    // false.
    if (!line.empty() && line.front() == '{') return nlohmann::json::parse(line, nullptr, false);
    if (start == 0) break;
    // Steps over the newline itself, so the next search looks at the line before it.
    end = start - 1;
  }
  // Without a JSON line the result is null, which fails the is_object checks of the callers.
  return nlohmann::json();
}

TEST(SimTool, ValidatePassesOnTheShippedAssets) {
  const SimRun run = Sim("validate");
  EXPECT_EQ(run.status, 0) << run.out;
  const auto report = LastJsonLine(run.out);
  EXPECT_EQ(report.value("valid", false), true) << run.out;
  // A lower bound on the file count, so that a run which found hardly any assets does not pass as
  // valid.
  EXPECT_GT(report.value("files", 0), 50);
}

// Breaks one file of the copy at a time and puts it back, so each report can only come from its
// own case.
TEST(SimTool, ValidateNamesTheFileAndKeyOfABrokenCopy) {
  testutil::TempFolder folder;
  const std::filesystem::path copy = folder.File("assets");
  std::filesystem::copy(WB_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
  struct Case {
    std::string file, from, to, expect, key;
  };
  // The first case misspells a key. The second gives "ML" the value 3.5 and moves the old value to
  // a new member "x", so the text stays well-formed JSON and only the value is wrong.
  const Case cases[] = {
      {"ResTemplates/level/Game/Obstacle.json", "\"components\"", "\"componets\"", "ResTemplates/level/Game/Obstacle", "componets"},
      {"ResCfgs/level/Levels/Level2.json", "\"ML\"", "\"ML\": 3.5, \"x\"", "ResCfgs/level/Levels/Level2", "ML"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = copy / c.file;
    std::string text = folder.Read("assets/" + c.file);
    const size_t at = text.find(c.from);
    // If the asset no longer contains the text to replace, the case stops here and does not
    // validate an undamaged copy.
    ASSERT_NE(at, std::string::npos) << c.file;
    const std::string original = text;
    text.replace(at, c.from.size(), c.to);
    folder.Write("assets/" + c.file, text);
    const SimRun run = Sim("validate --assets " + copy.string());
    EXPECT_NE(run.status, 0) << c.file;
    EXPECT_NE(run.out.find(c.expect), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.key), std::string::npos) << run.out;
    // The next case needs an intact copy again.
    folder.Write("assets/" + c.file, original);
  }
}

// Faults that play would only meet later: every image and sound is decoded, every sprite's texture
// and every colour record's material resolved, every template checked against the kind its user
// needs, every level's levels and colours compared, every neutral building reachable by a way from a
// starting house of the player. Each names its file and key; a level that cannot end is a warning
// that does not fail.
TEST(SimTool, ValidateCatchesWhatPlayWouldHit) {
  std::string emptyChildren;
  for (int i = 0; i < 4092; ++i) emptyChildren += "{\"name\":\"x\"},";
  // 200 houses, all within the level limits: their effects together pass the particle budget.
  std::string crowded = R"({"Player": {"PT": 0, "PC": 0, "T": [], "H": [)";
  for (int i = 0; i < 200; ++i) {
    if (i == 100) crowded += R"(]}, "AI": [{"PT": 1, "PC": 2, "T": [], "H": [)";
    else if (i > 0) crowded += ",";
    crowded += R"({"P": {"x": )" + std::to_string(-18 + 2 * (i % 20)) + R"(, "z": )" +
               std::to_string(i < 100 ? -4 - 2 * (i / 20) : 4 + 2 * ((i - 100) / 20)) +
               R"(}, "L": 9999, "ML": 9999, "WT": 1, "WS": 10, "CWC": 0.2, "SC": 1, "GL": 2})";
  }
  crowded += R"(]}], "Obst": []})";
  testutil::TempFolder folder;
  const std::filesystem::path copy = folder.File("assets");
  std::filesystem::copy(WB_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
  struct Case {
    std::string file;
    std::string from, to;  // from empty: the whole file becomes to; to "-": the file is deleted
    std::vector<std::string> expect;
    bool fails = true;
    std::vector<std::string> absent = {};
  };
  const Case cases[] = {
      {"ResTextures/ui/Coin.png", "", "-", {"ResSprites/ui/Coin: texture: no image at \"ResTextures/ui/Coin\""}},
      {"ResTextures/ui/Coin.png", "", "", {"ResTextures/ui/Coin.png"}},
      {"ResTextures/ui/Coin.png", "", "not a picture at all", {"ResTextures/ui/Coin.png"}},
      {"ResAudios/Junk.wav", "", "RIFF....WAVEjunk", {"Junk.wav"}},
      {"ResAudios/Junk.ogg", "", "OggS and then no stream", {"Junk.ogg", "damaged"}},
      {"ResSprites/ui/Coin.json", "ResTextures/ui/Coin", "../../../etc/passwd", {"ResSprites/ui/Coin: texture", "leaves"}},
      {"ResCfgs/BuildingSettings.json", "\"ResTemplates/level/Game/Way\"", "\"ResTemplates/level/Houses/Tower\"",
       {"ResCfgs/BuildingSettings: buildingConfigs[0].wayTemplate", "WayStandard"}},
      {"ResTemplates/level/Game/Way.json", "\"PathOpposite\"", "\"PathOther\"",
       {"buildingConfigs[0].wayTemplate", "PathOpposite"}},
      {"ResCfgs/PlayerMaterialSettings.json", "ResMaterials/Players/Blue/House", "ResMaterials/Players/Blue/Nowhere",
       {"ResCfgs/PlayerMaterialSettings: playerMaterials[0].defaultHouse", "ResMaterials/Players/Blue/Nowhere"}},
      {"ResCfgs/level/Levels/Level1.json", "\"L\": 10,", "\"L\": 31,", {"ResCfgs/level/Levels/Level1: Player.H[0].L"}},
      {"ResCfgs/level/Levels/Level1.json", "\"PC\": 2", "\"PC\": 0", {"ResCfgs/level/Levels/Level1: AI[0].PC"}},
      // Totals past the scene's budgets: a tower's radius at stage 3, a warrior of 4,095 objects.
      {"ResCfgs/level/Levels/Level4.json", "\"RUpL\": 0.5", "\"RUpL\": 50",
       {"ResCfgs/level/Levels/Level4: Player.T[0].AR: the firing radius at stage 3", "is 128;", "budget is 6"}},
      {"ResTemplates/level/Warriors/Warrior1.json", "\"children\": [", "\"children\": [" + emptyChildren,
       {"ResCfgs/WarriorSkinSettings: defaultSkinsByGameType[0].defaultSkins[0].warriorSkinTemplate",
        "holds 4095 objects; 1000 warriors alive would hold 4095000, above the scene's budget of 16000"}},
      // Particles: sparks at every cap, one per warrior alive, pass the budget by themselves (a fault);
      // a level's buildings, warriors and effects together pass it (a warning: emission waits).
      {"ResTemplates/level/Game/HitSparks.json", "\"burstCount\": 10,", "\"burstCount\": 2000, \"maxParticles\": 2000,",
       {"the game's effect path: \"ResTemplates/level/Game/HitSparks\" holds 2000 particles at once; 1000 of it (the "
        "most a scene holds) would hold 2000000, above the scene's budget of 20000 particles"}},
      {"ResCfgs/level/Levels/Level1.json", "", crowded,
       {"warning: ResCfgs/level/Levels/Level1: its buildings, warriors, bullets and effects can hold ",
        "particles at once, above the scene's budget of 20000 particles", "the largest share: "}, false},
      {"ResCfgs/level/Levels/Level1.json", "\"T\": []\n  },\n  \"AI\"", "\"T\": []\n  },\n  \"AI\": [], \"unused\"",
       {"warning: ResCfgs/level/Levels/Level1", "can never end"}, false},
      // A neutral tower right behind the computer player's house, on the line from either human house
      // to it, and a neutral house beside it that both reach: only the tower is named.
      {"ResCfgs/level/Levels/Level1.json", "\"Obst\": []",
       "\"Nplayer\": {\"PT\": 2, \"PC\": 4, \"H\": [{\"P\": {\"x\": 3.5, \"z\": 0}, \"L\": 2, \"ML\": 30, \"WT\": 1}], "
       "\"T\": [{\"P\": {\"x\": 0, \"z\": 8}, \"L\": 2, \"ML\": 20, \"AD\": 3, \"AR\": 2, \"SUpL\": 1, \"RUpL\": 0.5, \"BS\": 8}]}, "
       "\"Obst\": []",
       {"ResCfgs/level/Levels/Level1: Nplayer.T[0]: no way can reach it"}, true, {"Nplayer.H[0]"}},
  };
  for (const Case& c : cases) {
    const std::string relative = "assets/" + c.file;
    const bool existed = folder.Exists(relative);
    const std::string original = existed ? folder.Read(relative) : "";
    if (c.to == "-") {
      std::filesystem::remove(copy / c.file);
    } else if (c.from.empty()) {
      folder.Write(relative, c.to);
    } else {
      std::string text = original;
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.file << ": " << c.from;
      folder.Write(relative, text.replace(at, c.from.size(), c.to));
    }
    const SimRun run = Sim("validate --assets " + copy.string());
    EXPECT_EQ(run.status != 0, c.fails) << c.file << " " << c.to << ": " << run.out;
    for (const auto& e : c.expect) EXPECT_NE(run.out.find(e), std::string::npos) << c.file << " " << c.to << ": " << run.out;
    for (const auto& a : c.absent) EXPECT_EQ(run.out.find(a), std::string::npos) << c.file << " " << c.to << ": " << run.out;
    if (existed) {
      folder.Write(relative, original);
    } else {
      std::filesystem::remove(copy / c.file);
    }
  }
}

TEST(SimTool, DumpPrintsTheLevelInTheMatchStateOrder) {
  const SimRun run = Sim("dump --level 1");
  // The checks below index into the dump, so a failed run ends the test here.
  ASSERT_EQ(run.status, 0) << run.out;
  const auto dump = LastJsonLine(run.out);
  ASSERT_TRUE(dump.is_object()) << run.out;
  ASSERT_TRUE(dump["buildings"].is_array());
  ASSERT_FALSE(dump["buildings"].empty());
  // The index member must equal the place in the array, since scripts and traces refer to
  // buildings by number.
  for (size_t i = 0; i < dump["buildings"].size(); ++i) {
    const auto& b = dump["buildings"][i];
    EXPECT_EQ(b["index"], i);
    for (const char* key : {"type", "owner", "color", "position", "level", "maxLevel", "stage", "wayNum", "ignorable"})
      EXPECT_TRUE(b.contains(key)) << key;
  }
  EXPECT_EQ(dump["players"][0]["type"], "Player");
  EXPECT_EQ(dump["buildings"][0]["owner"], "Player");
}

TEST(SimTool, BadCommandLinesFailWithOneMessage) {
  for (const char* args : {"", "nonsense", "dump", "dump --level 1 --level-file x", "dump --level x", "validate --nope"}) {
    const SimRun run = Sim(args);
    EXPECT_NE(run.status, 0) << args;
    EXPECT_FALSE(run.out.empty()) << args;
  }
  // An option another command takes is refused, not ignored; so is help for a command there is not.
  const struct {
    const char* args;
    const char* message;
  } refused[] = {
      {"soak --seconds 1", "sim soak: option --seconds does not apply to this command"},
      {"validate --level 9", "sim validate: option --level does not apply to this command"},
      {"balance --minutes 1", "sim balance: option --minutes does not apply to this command"},
      {"dump --level 1 --bot greedy", "sim dump: option --bot does not apply to this command"},
      {"clear-user-data --json", "sim clear-user-data: option --json does not apply to this command"},
      {"bogus --help", "sim: unknown command \"bogus\""},
      {"balance --levels ' 1-2'", "not \" 1-2\""},
      {"balance --levels 1-+2", "not \"1-+2\""},
      {"play --level 1 --seconds 0x10", "option --seconds needs a number from 0 to 86400, not \"0x10\""},
  };
  for (const auto& c : refused) {
    const SimRun run = Sim(c.args);
    EXPECT_EQ(run.status, 2) << c.args << ": " << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
  }
  for (const char* args : {"help", "--help", "play --help", "soak --help"}) EXPECT_EQ(Sim(args).status, 0) << args;
}

}  // namespace

namespace {

TEST(SimTool, PlayRefusesABadScriptNamingTheLineAndPrintsNothing) {
  testutil::TempFolder folder;
  struct Case {
    std::string script, fragment;
  };
  const Case cases[] = {
      {"{\"t\":0,\"press\":0}\nnot json\n", "line 2"},
      {"{\"t\":1,\"press\":0}\n{\"t\":0.5,\"release\":true}\n", "line 2"},
      {"{\"t\":0,\"press\":99}\n", "line 1"},
      {"{\"t\":0,\"press\":0,\"drag\":1}\n", "line 1"},
      {"{\"t\":0,\"tap\":0}\n", "line 1"},
      {"{\"t\":0,\"press\":0}\n{\"seed\":4}\n", "line 2: \"seed\" must come first"},
      {"{\"seed\":-4}\n", "line 1: \"seed\" must be an integer"},
      {"{\"t\":0,\"frameTime\":0.5}\n", "line 1: \"frameTime\" must be from 0.001 to 0.1 seconds"},
      {"{\"t\":0,\"frameTime\":0}\n", "line 1: \"frameTime\" must be from 0.001"},
      {"{\"t\":0,\"frameTime\":0.1000001}\n", "line 1: \"frameTime\" must be from 0.001"},
      // Shorter than a frame at the window's highest rate: the match would never reach its time.
      {"{\"t\":0,\"frameTime\":1e-45}\n", "line 1: \"frameTime\" must be from 0.001"},
      {"{\"t\":0,\"frameTime\":0.0009}\n", "line 1: \"frameTime\" must be from 0.001"},
      {"{\"t\":0,\"load\":1}\n", "line 1: unknown member \"load\" (only a recording from the first frame"},
      {"{\"seed\":1,\"boot\":{\"level\":1}}\n", "line 1: \"boot\": expected"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[0,960]}}\n", "line 1: \"boot\": expected"},
      {"{\"seed\":1,\"boot\":{\"level\":18446744073709551615,\"screen\":[540,960]}}\n", "line 1: \"boot\": expected"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"press\":0}\n", "line 2: \"press\": a recording from the first frame points at screen or ground points only"},
      {"{\"t\":0,\"press\":{\"screen\":[10,20]}}\n{\"t\":1,\"drag\":2}\n", "line 2: a script points at screen points or at buildings and ground points, not both"},
      {"{\"t\":0,\"press\":[1,2]}\n{\"t\":1,\"scroll\":[0,40]}\n", "line 2: a script points at screen points or at buildings and ground points, not both"},
      {"{\"t\":0,\"press\":{\"screen\":[70000,20]}}\n", "line 1: \"press\": expected {\"screen\":[x, y]"},
      {"{\"t\":0,\"press\":{\"screen\":[10,20],\"delta\":[1,1]}}\n", "line 1: \"press\": expected {\"screen\":[x, y]"},
      {"{\"t\":0,\"drag\":{\"screen\":[10,20],\"delta\":[1e9,1]}}\n", "line 1: \"drag\": expected {\"screen\":[x, y], optionally"},
      {"{\"t\":0,\"drag\":{\"screen\":[10]}}\n", "line 1: \"drag\": expected"},
      {"{\"t\":0,\"release\":{\"screen\":[10,20],\"x\":1}}\n", "line 1: \"release\" must be true or a screen point"},
      {"{\"t\":0,\"scroll\":[0,\"up\"]}\n", "line 1: \"scroll\": expected [x, y] in pixels"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"load\":11}\n", "line 2: \"load\": expected"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"screen\":[0,960]}\n", "line 2: \"screen\": expected [W,H]"},
      {"{\"t\":0,\"screen\":[540,960]}\n", "line 1: unknown member \"screen\" (only a recording from the first frame"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"paused\":0}\n", "line 2: \"paused\" must be"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"paused\":100000000}\n", "line 2: \"paused\" must be"},
      // The paused frames of all lines count against one budget.
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"paused\":600000}\n{\"t\":0,\"paused\":400001}\n",
       "line 3: \"paused\" must be a number of frames from 1 to 400000 (a script pauses for 1000000 frames in all)"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"end\":{\"outcome\":\"draw\",\"stateHash\":\"0123456789abcdef\"}}\n", "line 2: \"end\": expected"},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"end\":{\"outcome\":\"none\",\"stateHash\":\"0123456789abcdef\"}}\n{\"t\":1,\"release\":true}\n", "line 3: nothing may follow \"end\""},
      {"{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"load\":\"file\"}\n", "loads a level description: give it with --level-file F"},
      {"{\"seed\":1,\"boot\":{\"level\":2,\"screen\":[540,960]}}\n", "--level 1 differs from level 2"},
  };
  for (const Case& c : cases) {
    folder.Write("script.jsonl", c.script);
    const std::string trace = folder.File("trace.jsonl");
    const std::string command = std::string(WB_SIM_BINARY) + " play --level 1 --seconds 1 --script " +
                                folder.File("script.jsonl") + " --trace " + trace + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_NE(WEXITSTATUS(status), 0) << c.script;
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_FALSE(folder.Exists("trace.jsonl")) << c.script;
    const SimRun run = Sim("play --level 1 --seconds 1 --script " + folder.File("script.jsonl"));
    EXPECT_NE(run.out.find(c.fragment), std::string::npos) << run.out;
  }
}

// A hand-made recording that loads at time 0 asks for a load before the game has set itself up: the
// run says so naming the line and fails, and never reads the registry it does not have yet.
TEST(SimTool, PlayOfALoadBeforeTheFirstFrameSaysSoAndFails) {
  testutil::TempFolder folder;
  folder.Write("early.jsonl", "{\"seed\":1,\"boot\":{\"level\":1,\"screen\":[540,960]}}\n{\"t\":0,\"load\":1}\n");
  const SimRun run = Sim("play --seconds 1 --data-dir " + folder.File("data") + " --script " + folder.File("early.jsonl"));
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("early.jsonl: line 2: \"load\" comes before the game's first frame"), std::string::npos) << run.out;
}

// The trace goes to a temporary of its own (a link at the old fixed "PATH.tmp" is never followed)
// and replaces the file at the end; a trace that cannot be written fails before the match plays.
// Assets refused while playing (the blue warriors' material is gone) let the match play on, but the
// run fails and says so after its summary.
TEST(SimTool, PlayFailsWhenAssetsWereRefusedWhilePlaying) {
  testutil::TempFolder folder;
  const std::filesystem::path copy = folder.File("assets");
  std::filesystem::copy(WB_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
  std::filesystem::remove(copy / "ResMaterials/Warriors/Unit1/Blue.json");
  const SimRun run = Sim("play --level 1 --seconds 8 --bot greedy --assets " + copy.string());
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("\"outcome\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("faults were reported while playing"), std::string::npos) << run.out;
  EXPECT_EQ(Sim("play --level 1 --seconds 8 --bot greedy").status, 0);
}

TEST(SimTool, PlayWritesTheTraceThroughItsOwnTemporary) {
  testutil::TempFolder folder;
  folder.Write("victim.txt", "keep me");
  std::filesystem::create_symlink(folder.File("victim.txt"), folder.File("trace.jsonl.tmp"));
  const SimRun run = Sim("play --level 1 --seconds 10 --bot greedy --trace " + folder.File("trace.jsonl"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(folder.Read("victim.txt"), "keep me");
  EXPECT_NE(folder.Read("trace.jsonl").find("\"event\":"), std::string::npos);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 3u);  // victim, the link, the trace: no temporary left
  const SimRun nowhere = Sim("play --level 1 --seconds 3 --trace " + folder.File("missing/trace.jsonl"));
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.out.find("sim play: cannot write the trace: cannot create a temporary file beside"), std::string::npos)
      << nowhere.out;
  EXPECT_EQ(nowhere.out.find("\"outcome\""), std::string::npos) << nowhere.out;
}

// Reaching the time limit undecided is a success with outcome "none", and the reported time is
// exactly the limit asked for.
TEST(SimTool, PlayRunsToTheTimeLimitAndSummarises) {
  const SimRun run = Sim("play --level 1 --seconds 3 --seed 7");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto summary = LastJsonLine(run.out);
  EXPECT_EQ(summary["outcome"], "none");
  EXPECT_DOUBLE_EQ(summary["time"].get<double>(), 3.0);
  EXPECT_EQ(summary["errors"], 0);
  EXPECT_FALSE(summary["buildings"].empty());
}

}  // namespace

namespace {

// One way from the first human house to the computer player's only house wins level 1; the
// advanced level number reaches the save file when the run quits.
TEST(SimTool, AScriptedWayWinsLevelOneAndTheSaveIsWrittenOnQuit) {
  testutil::TempFolder folder;
  // Presses on building 0, drags to building 2 and lets go. The three steps lie at different times
  // so that the way is first drawn and then connected.
  folder.Write("script.jsonl", "{\"t\":0.5,\"press\":0}\n{\"t\":1.0,\"drag\":2}\n{\"t\":1.2,\"release\":true}\n");
  // The 240 seconds are an upper limit for the match, which must be won within them.
  const SimRun run = Sim("play --level 1 --seconds 240 --script " + folder.File("script.jsonl") + " --trace " +
                         folder.File("trace.jsonl") + " --data-dir " + folder.File("data"));
  ASSERT_EQ(run.status, 0) << run.out;
  const auto summary = LastJsonLine(run.out);
  EXPECT_EQ(summary["outcome"], "win") << run.out;
  EXPECT_EQ(summary["errors"], 0);
  EXPECT_GT(summary["warriorsSpawned"].get<int>(), 0);
  // Winning means that no building is left with another owner.
  for (const auto& b : summary["buildings"]) EXPECT_EQ(b["owner"], "Player");
  // Compared as exact text: level 1 was won, so the stored number is 2.
  EXPECT_EQ(folder.Read("data/SaveData/GameData.json"), R"({"CurrentLevelNum":2,"Coin":0})");
  const std::string trace = folder.Read("trace.jsonl");
  // Searched as plain text, so the order of the members event, from and to in the trace matters
  // here.
  EXPECT_NE(trace.find(R"("event":"way_laid","from":0,"to":2)"), std::string::npos) << trace.substr(0, 400);
  EXPECT_NE(trace.find(R"("event":"building_captured")"), std::string::npos);
  EXPECT_NE(trace.find(R"("event":"match_won")"), std::string::npos);
}

}  // namespace

namespace {

// The greedy bot plays every shipped level through the pointer path: no error, and across the levels
// towers fire and the computer players lay ways. The runs go in parallel, one process each.
// The save is the point of a played match: when it cannot be written the run fails, and a data
// folder held by another process (here: this test) keeps the save that is there.
TEST(SimTool, PlayFailsWhenTheSaveIsNotWrittenAndLeavesAHeldFolderAlone) {
  testutil::TempFolder folder;
  folder.Write("win.jsonl", "{\"t\":0.5,\"press\":0}\n{\"t\":1.0,\"drag\":2}\n{\"t\":1.2,\"release\":true}\n");
  const std::string play = "play --level 1 --seconds 240 --script " + folder.File("win.jsonl") + " --data-dir ";
  const std::string kept = R"({"CurrentLevelNum":1,"Coin":150})";
  // A save with 150 coins, which the runs below must first leave alone and later carry over.
  folder.Write("held/SaveData/GameData.json", kept);
  // A plain file takes the place of the SaveData folder, so the save file cannot be created inside
  // it.
  folder.Write("blocked/SaveData", "a file where the save folder should be");
  {
    // This process holds the folder's lock until the end of the block, while the child processes
    // try to use the folder.
    engine::FolderLock lock(folder.File("held"), game::SaveSvc::LockFileName);
    ASSERT_EQ(lock.GetState(), engine::FolderLock::State::Held);
    for (const char* dir : {"held", "blocked"}) {
      const SimRun run = Sim(play + folder.File(dir));
      // The match is still played, won and printed; only the exit status and the message tell that
      // the save is missing.
      EXPECT_NE(run.status, 0) << dir << ": " << run.out;
      EXPECT_NE(run.out.find("not saved"), std::string::npos) << run.out;
      EXPECT_EQ(LastJsonLine(run.out)["outcome"], "win") << run.out;
    }
    EXPECT_EQ(folder.Read("held/SaveData/GameData.json"), kept);
  }
  // With the lock released the same command succeeds: the level goes from 1 to 2 and the 150 coins
  // stay.
  const SimRun run = Sim(play + folder.File("held"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(folder.Read("held/SaveData/GameData.json"), R"({"CurrentLevelNum":2,"Coin":150})");
}

// A command that cannot do its job says why once and fails, printing no result: folders and devices
// where a file is wanted, files past their size, numbers past their range (never cut to fit), a
// clear that finds nothing to clear.
TEST(SimTool, CommandsThatCannotDoTheirJobFailWithOneMessage) {
  testutil::TempFolder folder;
  // Writing a file and removing it again leaves an empty folder behind.
  folder.Write("empty/.keep", "");
  std::filesystem::remove(folder.File("empty/.keep"));
  folder.Write("plain", "a file");
  // 2 << 20 is 2097152 spaces, followed by an empty object. The text is well-formed JSON, so its
  // size is the reason for the refusal.
  folder.Write("big.json", std::string(2 << 20, ' ') + "{}");
  // Makes "script" a folder, for the case that passes it where a script file is wanted.
  folder.Write("script/.keep", "");
  folder.Write("held/prefs.json", "{}");
  struct Case {
    std::string args, fragment;
  };
  // 4294967297 is 2^32 + 1 and would become 1 if it were cut to 32 bits, a number that both
  // --seeds and --level would accept. The refusal shows that the range is checked on the full
  // value.
  const Case cases[] = {
      {"clear-user-data --data-dir " + folder.File("empty"), "nothing cleared"},
      {"clear-user-data --data-dir " + folder.File("plain"), "not a folder"},
      {"clear-user-data --data-dir " + folder.File("held"), "in use"},
      {"play --level 1 --script " + folder.File("script"), "is a folder"},
      {"play --level 1 --script /dev/zero", "not a regular file"},
      {"play --level-file /dev/zero", "not a regular file"},
      {"dump --level-file /dev/zero", "not a regular file"},
      {"dump --level-file " + folder.File("big.json"), "at most"},
      {"balance --seeds 200000000", "--seeds"},
      {"balance --seeds 4294967297", "--seeds"},
      {"balance --jobs 100000", "--jobs"},
      {"play --level 4294967297", "--level"},
      {"dump --level 11", "--level"},
      {"play --level 1 --seconds 1e12", "--seconds"},
      {"play --level 1 --seed -1", "--seed"},
  };
  // Held during all the cases, which makes the folder "held" one in use by another process.
  engine::FolderLock lock(folder.File("held"), game::SaveSvc::LockFileName);
  ASSERT_EQ(lock.GetState(), engine::FolderLock::State::Held);
  for (const Case& c : cases) {
    const SimRun run = Sim(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    // Without a brace in the output no JSON result was printed next to the message.
    EXPECT_EQ(run.out.find('{'), std::string::npos) << c.args << ": " << run.out;
    EXPECT_NE(run.out.find(c.fragment), std::string::npos) << c.args << ": " << run.out;
  }
  // The refused clear must not have removed the preferences of the folder in use.
  EXPECT_TRUE(folder.Exists("held/prefs.json"));

  // What there is to clear is cleared, and said.
  folder.Write("data/SaveData/GameData.json", R"({"CurrentLevelNum":4,"Coin":10})");
  const SimRun run = Sim("clear-user-data --data-dir " + folder.File("data"));
  EXPECT_EQ(run.status, 0) << run.out;
  // The folder holds a save but no preferences file, and the report tells the two apart.
  EXPECT_EQ(LastJsonLine(run.out), nlohmann::json::parse(R"({"cleared":true,"save":true,"preferences":false})"));
  EXPECT_FALSE(folder.Exists("data/SaveData/GameData.json"));
}

TEST(SimTool, TheGreedyBotPlaysEveryShippedLevelWithoutErrors) {
  constexpr int kLevels = 10;
  // Sized before the threads start: each thread writes only its own element and the vector never
  // grows, so no lock is needed.
  std::vector<SimRun> runs(kLevels);
  std::vector<std::thread> threads;
  for (int i = 0; i < kLevels; ++i)
    threads.emplace_back([&runs, i] { runs[i] = Sim("play --level " + std::to_string(i + 1) + " --bot greedy --seconds 40 --seed 1"); });
  // All threads are joined before the first ASSERT, because leaving the test with a running thread
  // object would end the whole test program.
  for (auto& t : threads) t.join();
  long shots = 0, aiWays = 0, playerWays = 0;
  for (int i = 0; i < kLevels; ++i) {
    const SimRun& run = runs[static_cast<size_t>(i)];
    ASSERT_EQ(run.status, 0) << "level " << i + 1 << ": " << run.out;
    const auto summary = LastJsonLine(run.out);
    ASSERT_TRUE(summary.is_object()) << run.out;
    EXPECT_EQ(summary["errors"], 0) << "level " << i + 1 << ": " << run.out;
    const std::string outcome = summary["outcome"];
    // A match either was decided or ran for the full 40 seconds; stopping early without a result
    // is an error.
    EXPECT_TRUE(outcome == "win" || outcome == "fail" || summary["time"].get<double>() == 40.0) << run.out;
    playerWays += summary["waysLaid"]["Player"].get<long>();
    shots += summary["shots"].get<long>();
    aiWays += summary["waysLaid"]["AI"].get<long>();
  }
  // Checked on the sums over the ten levels, so a single level without shots or ways does not fail
  // the test.
  EXPECT_GT(shots, 0);
  EXPECT_GT(aiWays, 0);
  EXPECT_GT(playerWays, 0);
}

// The same match played twice, each in its own process, ends in the same state to the bit: the
// state hash covers every object's pose, the buildings, the clock and the random generator. Another
// seed gives another state, so the hash does see it.
TEST(SimTool, AMatchPlaysTheSameToTheStateHashInEveryRun) {
  testutil::TempFolder folder;
  folder.Write("script.jsonl", "{\"t\":0.5,\"press\":0}\n{\"t\":1.0,\"drag\":2}\n{\"t\":1.2,\"release\":true}\n");
  const std::string scripted = "play --level 1 --seconds 240 --seed 3 --script " + folder.File("script.jsonl");
  const std::string bot = "play --level 4 --bot greedy --seconds 40 --seed 1";
  // Entries 0 and 1 are the same scripted match, 2 and 3 the same bot match, and 4 is that bot
  // match with another seed.
  const std::vector<std::string> commands = {scripted, scripted, bot, bot, "play --level 4 --bot greedy --seconds 40 --seed 2"};
  std::vector<SimRun> runs(commands.size());
  std::vector<std::thread> threads;
  // The index is captured by value, because the loop changes it while the threads are already
  // running.
  for (size_t i = 0; i < commands.size(); ++i) threads.emplace_back([&, i] { runs[i] = Sim(commands[i]); });
  for (auto& t : threads) t.join();
  std::vector<nlohmann::json> summaries;
  for (const SimRun& run : runs) {
    ASSERT_EQ(run.status, 0) << run.out;
    summaries.push_back(LastJsonLine(run.out));
    // The hash is printed as 16 characters.
    ASSERT_EQ(summaries.back()["stateHash"].get<std::string>().size(), 16u) << run.out;
  }
  EXPECT_EQ(summaries[0]["outcome"], "win");
  // The whole summaries are compared, so times, counts and buildings must agree as well as the
  // hash.
  EXPECT_EQ(summaries[0], summaries[1]);
  EXPECT_EQ(summaries[2], summaries[3]);
  EXPECT_NE(summaries[2]["stateHash"], summaries[4]["stateHash"]);
}

// A match recorded through the recorder the windowed game uses replays from the file alone (its
// seed included) to the same outcome, time and state. Frame times recorded at another rate are
// replayed as they were: the match at 50 frames a second still plays the same every time.
// A recording from the game's first frame (as the window writes) begins as the game began: its seed,
// saved level and screen, the frames it ran paused, the levels it loaded by itself (which became the
// saved level) and the screens it turned to (one turned while paused splits the paused frames around
// it). Its replay
// reaches the recorded end state, re-recording it gives the same file, and a replay that cannot reach
// that state (turned to another screen, which lays the windows out otherwise) fails naming both hashes.
TEST(SimTool, ARecordingFromTheFirstFrameReplaysToTheStateItEndedIn) {
  testutil::TempFolder folder;
  // Twenty paused frames, a screen change and ten more paused frames, then level 1 loaded over the
  // booted level 2. The recorder must write these lines again exactly like this.
  const std::string begun = "{\"seed\":3,\"boot\":{\"level\":2,\"screen\":[720,1280]}}\n{\"t\":0.5,\"paused\":20}\n"
                            "{\"t\":0.5,\"screen\":[1080,1920]}\n{\"t\":0.5,\"paused\":10}\n{\"t\":1.0,\"load\":1}\n";
  folder.Write("boot.jsonl", begun + "{\"t\":2.0,\"screen\":[1280,720]}\n");
  // No level and no seed are given, since both stand in the first line of the script.
  const SimRun first = Sim("play --seconds 3 --script " + folder.File("boot.jsonl") + " --record " + folder.File("rec.jsonl") +
                           " --data-dir " + folder.File("data"));
  ASSERT_EQ(first.status, 0) << first.out;
  // The level it loaded became the saved one, as in the window.
  EXPECT_EQ(folder.Read("data/SaveData/GameData.json"), R"({"CurrentLevelNum":1,"Coin":0})");
  const std::string recording = folder.Read("rec.jsonl");
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  ASSERT_EQ(recording.rfind(begun, 0), 0u) << recording.substr(0, 300);
  EXPECT_NE(recording.find("{\"t\":2.0,\"screen\":[1280,720]}\n"), std::string::npos) << recording;
  // The recording closes with the time limit of 3 seconds and the same hash that the summary
  // printed.
  const std::string endLine = "{\"t\":3.0,\"end\":{\"outcome\":\"none\",\"stateHash\":" +
                              LastJsonLine(first.out)["stateHash"].dump() + "}}\n";
  ASSERT_GE(recording.size(), endLine.size());
  EXPECT_EQ(recording.substr(recording.size() - endLine.size()), endLine);

  // Level 1 is accepted although the recording boots level 2, because it loads level 1 afterwards.
  // No time limit is passed, yet the replay has to end with the same summary.
  const SimRun replay = Sim("play --level 1 --script " + folder.File("rec.jsonl") + " --record " + folder.File("again.jsonl"));
  ASSERT_EQ(replay.status, 0) << replay.out;
  EXPECT_EQ(LastJsonLine(replay.out), LastJsonLine(first.out));
  // Recording a replay must add and lose nothing: both files are equal to the byte.
  EXPECT_EQ(folder.Read("again.jsonl"), recording);

  std::string turned = recording;
  const std::string screenLine = "\"screen\":[1280,720]}";
  // Only the last screen change is altered; the recorded end line stays and can no longer be met.
  turned.replace(turned.find(screenLine), screenLine.size(), "\"screen\":[1920,1080]}");
  folder.Write("other.jsonl", turned);
  const SimRun other = Sim("play --script " + folder.File("other.jsonl"));
  // The status is exactly 1, and the message quotes the recorded outcome and hash so that the
  // difference can be seen.
  EXPECT_EQ(other.status, 1) << other.out;
  EXPECT_NE(other.out.find("the recorded game ended with \"none\" and " + LastJsonLine(first.out)["stateHash"].get<std::string>()),
            std::string::npos)
      << other.out;
}

// A hand-written script points at buildings, at ground points or at screen points (a recording's
// form); the same gesture written each way lays the same way and wins level 1.
TEST(SimTool, AWayWrittenWithBuildingsGroundPointsOrScreenPointsWinsLevelOne) {
  testutil::TempFolder folder;
  const auto dump = LastJsonLine(Sim("dump --level 1").out);
  ASSERT_TRUE(dump.is_object());
  // A ground point is the pair x and z, so the height in the middle of the position is left out.
  auto ground = [&](int i) {
    const auto& p = dump["buildings"][i]["position"];
    return "[" + p[0].dump() + "," + p[2].dump() + "]";
  };
  folder.Write("buildings.jsonl", "{\"t\":0.5,\"press\":0}\n{\"t\":1.0,\"drag\":2}\n{\"t\":1.2,\"release\":true}\n");
  // Five seconds are enough here, because the gesture is over at 1.2 and only its recording is
  // wanted.
  ASSERT_EQ(Sim("play --level 1 --seconds 5 --script " + folder.File("buildings.jsonl") + " --record " + folder.File("rec.jsonl")).status, 0);
  // The screen points the pointer pressed and let go at.
  std::string pressed, released;
  std::istringstream lines(folder.Read("rec.jsonl"));
  // Takes the first press and the release from the recording, kept as JSON text so that they can
  // be pasted into a new script.
  for (std::string line; std::getline(lines, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j.contains("press") && pressed.empty()) pressed = j["press"].dump();
    if (j.contains("release")) released = j["release"].dump();
  }
  ASSERT_FALSE(pressed.empty());
  ASSERT_FALSE(released.empty());
  // The same gesture three times: by building numbers, by ground points and by screen points. In
  // the last one the release point serves as the target of the drag.
  const std::string scripts[] = {
      folder.Read("buildings.jsonl"),
      "{\"t\":0.5,\"press\":" + ground(0) + "}\n{\"t\":1.0,\"drag\":" + ground(2) + "}\n{\"t\":1.2,\"release\":true}\n",
      "{\"t\":0.5,\"press\":" + pressed + "}\n{\"t\":1.0,\"drag\":" + released + "}\n{\"t\":1.2,\"release\":true}\n",
  };
  for (const std::string& script : scripts) {
    folder.Write("script.jsonl", script);
    const SimRun run = Sim("play --level 1 --seconds 240 --script " + folder.File("script.jsonl") + " --trace " + folder.File("trace.jsonl"));
    ASSERT_EQ(run.status, 0) << script << run.out;
    EXPECT_EQ(LastJsonLine(run.out)["outcome"], "win") << script;
    // Winning alone would not show that the points hit the right houses, so the way from 0 to 2 is
    // checked too.
    EXPECT_NE(folder.Read("trace.jsonl").find(R"("event":"way_laid","from":0,"to":2)"), std::string::npos) << script;
  }
}

TEST(SimTool, ARecordedMatchReplaysToTheSameOutcomeAndState) {
  testutil::TempFolder folder;
  folder.Write("script.jsonl", "{\"t\":0.5,\"press\":0}\n{\"t\":1.0,\"drag\":2}\n{\"t\":1.2,\"release\":true}\n");
  const SimRun recorded = Sim("play --level 1 --seconds 240 --seed 3 --script " + folder.File("script.jsonl") +
                              " --record " + folder.File("match.jsonl"));
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const std::string recording = folder.Read("match.jsonl");
  // The seed comes first, and the press on building 0 was turned into a screen point.
  ASSERT_EQ(recording.rfind("{\"seed\":3}\n{\"t\":0.5,\"press\":{\"screen\":[", 0), 0u) << recording.substr(0, 200);
  EXPECT_NE(recording.find("\"drag\":{\"screen\":["), std::string::npos);
  EXPECT_NE(recording.find("\"release\":{\"screen\":["), std::string::npos);
  const SimRun replayed = Sim("play --level 1 --seconds 240 --script " + folder.File("match.jsonl"));
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  const auto original = LastJsonLine(recorded.out), replay = LastJsonLine(replayed.out);
  EXPECT_EQ(original["outcome"], "win");
  // The replay gets no seed on the command line, so equal summaries show that it was taken from
  // the file.
  EXPECT_EQ(replay, original);
  // A seed that contradicts the one in the recording is refused.
  EXPECT_NE(Sim("play --level 1 --seconds 240 --seed 4 --script " + folder.File("match.jsonl")).status, 0);

  // Rebuilds the recording with a frame time of 0.02 seconds behind the seed. The text after the
  // first newline is the old recording without its own seed line.
  folder.Write("slow.jsonl", "{\"seed\":3}\n{\"t\":0,\"frameTime\":0.02}\n" + recording.substr(recording.find('\n') + 1));
  const SimRun slow = Sim("play --level 1 --seconds 240 --script " + folder.File("slow.jsonl") + " --record " +
                          folder.File("slow-again.jsonl"));
  ASSERT_EQ(slow.status, 0) << slow.out;
  EXPECT_EQ(LastJsonLine(slow.out)["outcome"], "win");
  // A different hash shows that the frame time took effect; with an equal one the replay below
  // would prove nothing about it.
  EXPECT_NE(LastJsonLine(slow.out)["stateHash"], original["stateHash"]);
  // The new recording must carry the frame time itself, as nothing on the command line repeats it.
  const SimRun slowAgain = Sim("play --level 1 --seconds 240 --script " + folder.File("slow-again.jsonl"));
  EXPECT_EQ(LastJsonLine(slowAgain.out), LastJsonLine(slow.out));
}

TEST(SimTool, TheGreedyBotWinsLevelOne) {
  // The 300 seconds are a limit, and the bot has to win before it.
  const SimRun run = Sim("play --level 1 --bot greedy --seconds 300 --seed 1");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto summary = LastJsonLine(run.out);
  EXPECT_EQ(summary["outcome"], "win") << run.out;
  EXPECT_EQ(summary["errors"], 0);
  for (const auto& b : summary["buildings"]) EXPECT_EQ(b["owner"], "Player");
}

// The novice plays like a new person: a first look at the level before its first way, fewer ways in a
// minute, and no use of the eraser, on the same level and seed as the greedy bot.
TEST(SimTool, TheNoviceBotIsSlowerThanTheGreedyBotAndNeverErases) {
  struct Play {
    // Starts far beyond any match time, so that the first way found by min replaces it.
    double firstWay = 1e9;
    int ways = 0, cuts = 0;
  };
  auto play = [](const std::string& bot) {
    // Each bot gets its own folder, so the two traces cannot mix.
    testutil::TempFolder folder;
    const SimRun run = Sim("play --level 4 --bot " + bot + " --seconds 60 --seed 3 --trace " + folder.File("t.jsonl"));
    EXPECT_EQ(run.status, 0) << run.out;
    Play p;
    std::istringstream lines(folder.Read("t.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "way_cut") ++p.cuts;  // only the human side erases
      // Only ways of the owner "Blue" count, which keeps the computer players' ways out of the
      // comparison.
      if (e["event"] == "way_laid" && e.value("owner", "") == "Blue") {
        p.firstWay = std::min(p.firstWay, e["t"].get<double>());
        ++p.ways;
      }
    }
    return p;
  };
  const Play greedy = play("greedy"), novice = play("novice");
  // Without a single way firstWay would still be 1e9, and the comparison of the first ways would
  // be meaningless.
  ASSERT_GT(greedy.ways, 0);
  ASSERT_GT(novice.ways, 0);
  // At least three more seconds pass before the novice's first way.
  EXPECT_GE(novice.firstWay, greedy.firstWay + 3.0);
  EXPECT_LT(novice.ways, greedy.ways);
  EXPECT_EQ(novice.cuts, 0);
}

// Level 2 is a mirror: the computer player's own rule on the human side, at its pace, must play the
// mirror image of the computer player's game. With the waits between decisions fixed, both sides lay
// their first and second ways in the same frames, and the first warriors of both sides strike the neutral
// house in the middle in the same frame: a spawn point off the footprint's centre (warriors walking
// further one way than the other), a human gesture that acts later than the computer player, or a
// decision loop one frame shorter on one side, each break it.
TEST(SimTool, BothSidesOfTheMirrorLevelPlayTheSameRuleInTheSameFrames) {
  testutil::TempFolder folder;
  const std::filesystem::path copy = folder.File("assets");
  std::filesystem::copy(WB_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
  const std::string level = "assets/ResCfgs/level/Levels/Level2.json";
  auto text = nlohmann::ordered_json::parse(folder.Read(level));
  text["AI"][0]["MaxRD"] = text["AI"][0]["MinRD"];
  folder.Write(level, text.dump(1));
  const SimRun run = Sim("play --level 2 --bot ai --seconds 60 --seed 5 --assets " + copy.string() + " --trace " +
                         folder.File("t.jsonl"));
  ASSERT_EQ(run.status, 0) << run.out;
  std::map<std::string, std::vector<double>> ways, firstHits;
  std::istringstream lines(folder.Read("t.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto e = nlohmann::json::parse(line);
    const std::string owner = e.value("owner", "");
    if (e["event"] == "way_laid" || e["event"] == "way_contested") ways[owner].push_back(e["t"].get<double>());
    const bool hit = e["event"] == "building_damaged" || e["event"] == "building_captured";
    if (hit && e["building"] == 4 && firstHits[owner].empty()) firstHits[owner].push_back(e["t"].get<double>());
  }
  // Both sides' first two ways go to the neutral house, while the sides are still each other's mirror.
  ASSERT_GE(ways["Blue"].size(), 2u) << run.out;
  ASSERT_GE(ways["Red"].size(), 2u) << run.out;
  for (size_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(ways["Blue"][i], ways["Red"][i]) << "way " << i;
  ASSERT_EQ(firstHits["Blue"].size(), 1u);
  ASSERT_EQ(firstHits["Red"].size(), 1u);
  EXPECT_DOUBLE_EQ(firstHits["Blue"][0], firstHits["Red"][0]);
}

TEST(SimTool, PlayRefusesAnUnknownBotOrABotWithAScript) {
  testutil::TempFolder folder;
  folder.Write("script.jsonl", "{\"t\":0.5,\"press\":0}\n");
  struct Case {
    std::string args;
    std::vector<std::string> fragments;
  };
  // An unknown bot is answered with a known one, and the clash of script and bot names both
  // options.
  const Case cases[] = {
      {"play --level 1 --bot nobody", {"nobody", "greedy"}},
      {"play --level 1 --bot greedy --script " + folder.File("script.jsonl"), {"--script", "--bot"}},
      {"play --level 1 --bot", {"--bot"}},
  };
  for (const Case& c : cases) {
    const SimRun run = Sim(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_EQ(run.out.find('{'), std::string::npos) << run.out;
    for (const auto& f : c.fragments) EXPECT_NE(run.out.find(f), std::string::npos) << c.args << ": " << run.out;
  }
}

}  // namespace

namespace {

// 0.1 minutes are 6 seconds of match time for each level, so ten levels give about a minute of
// play in all.
TEST(SimTool, AShortSoakPlaysEveryLevelAndReportsMemoryAndFrames) {
  const SimRun run = Sim("soak --minutes 0.1 --seed 3");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto report = LastJsonLine(run.out);
  ASSERT_EQ(report["levels"].size(), 10u) << run.out;
  EXPECT_EQ(report["errors"], 0);
  EXPECT_GT(report["peakRssMiB"].get<double>(), 0);
  EXPECT_GT(report["slowestFrameMs"].get<double>(), 0);
  // A level may run longer than asked, but not shorter.
  for (const auto& level : report["levels"]) EXPECT_GE(level["matchMinutes"].get<double>(), 0.1);
}

}  // namespace

namespace {

// One level, one seed, a short cap: every kind of match is reported, the medians agree with the
// matches, and the symmetric second level gets its computer-against-computer run.
TEST(SimTool, BalanceReportsEachMatchAndTheMediansAsJson) {
  const SimRun run = Sim("balance --levels 2 --seeds 1 --seconds 4 --idle-seconds 3 --json");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto report = LastJsonLine(run.out);
  ASSERT_TRUE(report.is_object()) << run.out;
  EXPECT_EQ(report["complete"], true);
  EXPECT_EQ(report["seeds"], 1);
  ASSERT_EQ(report["levels"].size(), 1u);
  const auto& level = report["levels"][0];
  EXPECT_EQ(level["level"], 2);
  EXPECT_EQ(level["symmetric"], true);
  std::vector<std::string> players;
  for (const auto& m : level["matches"]) {
    players.push_back(m["player"]);
    EXPECT_EQ(m["seed"], 1);
    EXPECT_EQ(m["errors"], 0);
    const std::string outcome = m["outcome"];
    EXPECT_TRUE(outcome == "win" || outcome == "fail" || outcome == "none") << outcome;
    // The human who does nothing has a cap of its own.
    const double cap = m["player"] == "idle" ? 3.0 : 4.0;
    EXPECT_LE(m["time"].get<double>(), cap);
    if (outcome == "none") {
      EXPECT_DOUBLE_EQ(m["time"].get<double>(), cap);
    }
  }
  EXPECT_EQ(players, (std::vector<std::string>{"bot", "idle", "ai", "novice"}));
  const auto& medians = level["medians"];
  EXPECT_EQ(medians["botWins"], level["matches"][0]["outcome"] == "win" ? 1 : 0);
  EXPECT_EQ(medians["idleFails"], level["matches"][1]["outcome"] == "fail" ? 1 : 0);
  EXPECT_EQ(medians["noviceWins"], level["matches"][3]["outcome"] == "win" ? 1 : 0);
  EXPECT_DOUBLE_EQ(medians["idleMedianTime"].get<double>(), level["matches"][1]["time"].get<double>());
  EXPECT_EQ(medians["ai"]["win"].get<int>() + medians["ai"]["fail"].get<int>() + medians["ai"]["none"].get<int>(), 1);
  // Four seconds cannot show whether a match ends: no verdict, and no failure for it.
  EXPECT_EQ(report["ending"]["checked"], false);
  EXPECT_EQ(report["ending"]["ok"], true);

  // The readable table names the level in its medians.
  const SimRun table = Sim("balance --levels 1 --seeds 1 --seconds 2 --idle-seconds 2");
  ASSERT_EQ(table.status, 0) << table.out;
  EXPECT_NE(table.out.find("bot median"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("not symmetric"), std::string::npos) << table.out;
}

// Every match must end: of the two bots' matches, 95% within five minutes and none without an
// outcome at ten. A level where nobody can lay a way stalls (each such match is named); one that
// is won only after about seven minutes ends, but too late; the shipped first level passes.
TEST(SimTool, BalanceFailsUnlessEveryMatchEnds) {
  testutil::TempFolder folder;
  const std::filesystem::path copy = folder.File("assets");
  std::filesystem::copy(WB_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
  const std::string tower = R"({"P": {"x": %X, "z": %Z}, "L": 5, "ML": 20, "AD": 3, "AR": 2, "SUpL": 1, "RUpL": 0.5, "BS": 8})";
  auto at = [](std::string text, const char* x, const char* z) {
    text.replace(text.find("%X"), 2, x);
    text.replace(text.find("%Z"), 2, z);
    return text;
  };
  // Towers only: no side has a way slot.
  const std::string stalled = R"({"Player": {"PT": 0, "PC": 0, "H": [], "T": [)" + at(tower, "-1", "-5") +
                              R"(]}, "AI": [{"PT": 1, "PC": 2, "H": [], "T": [)" + at(tower, "2", "5") +
                              R"(], "AD": 1, "MinRD": 1, "MaxRD": 2}], "Obst": []})";
  // One house at stage 1 that makes a warrior every hundred seconds against a neutral house at level 3.
  const std::string slow =
      R"({"Player": {"PT": 0, "PC": 0, "H": [{"P": {"x": 0, "z": -4}, "L": 3, "ML": 30, "WT": 1, "WS": 0.005, "CWC": 0.2,
         "SC": 1, "GL": 2.5}], "T": []}, "AI": [], "Nplayer": {"PT": 2, "PC": 4, "H": [{"P": {"x": 0, "z": 2}, "L": 3,
         "ML": 30, "WT": 1, "WS": 0.3, "CWC": 0.2, "SC": 1, "GL": 2.5}], "T": []}, "Obst": []})";
  struct Case {
    const char* name;
    std::string level;  // empty: the shipped one
    bool ok;
    std::vector<std::string> messages;
    size_t unended;
  };
  const Case cases[] = {
      {"nobody can act", stalled, false,
       {"stalemate: level 1, seed 1, greedy bot: no outcome after 600 s",
        "stalemate: level 1, seed 1, novice bot: no outcome after 600 s", "not every match ends"},
       2},
      {"won after seven minutes", slow, false, {"ended within 300 s: 0 of 2", "not every match ends"}, 0},
      {"shipped", "", true, {}, 0},
  };
  const std::string file = "assets/ResCfgs/level/Levels/Level1.json";
  const std::string original = folder.Read(file);
  for (const Case& c : cases) {
    folder.Write(file, c.level.empty() ? original : c.level);
    const SimRun run = Sim("balance --levels 1 --seeds 1 --idle-seconds 1 --jobs 2 --json --assets " + copy.string());
    EXPECT_EQ(run.status == 0, c.ok) << c.name << ": " << run.out;
    for (const auto& m : c.messages) EXPECT_NE(run.out.find(m), std::string::npos) << c.name << ": " << run.out;
    const auto report = LastJsonLine(run.out);
    ASSERT_TRUE(report.is_object()) << c.name << ": " << run.out;
    const auto& ending = report["ending"];
    EXPECT_EQ(ending["checked"], true) << c.name;
    EXPECT_EQ(ending["ok"], c.ok) << c.name;
    EXPECT_EQ(ending["matches"], 2) << c.name;
    EXPECT_EQ(ending["unended"].size(), c.unended) << c.name;
    if (c.ok) {
      EXPECT_EQ(ending["endedWithin"], 2) << c.name;
    }
  }
}

TEST(SimTool, BalanceRefusesBadRangesAndCounts) {
  // Covers a level below 1, a reversed range, one that passes level 10, a range without an end and
  // an option without its value, besides counts and times that are not positive.
  for (const char* args : {"--levels 0", "--levels 3-2", "--levels 1-11", "--levels x", "--levels 2-", "--seeds 0",
                           "--seconds 0", "--idle-seconds -1", "--jobs 0", "--levels"}) {
    const SimRun run = Sim(std::string("balance ") + args);
    EXPECT_NE(run.status, 0) << args;
    // A refused command prints no JSON at all, not even a partial report.
    EXPECT_EQ(run.out.find('{'), std::string::npos) << args << ": " << run.out;
    EXPECT_NE(run.out.find("balance"), std::string::npos) << args << ": " << run.out;
  }
}

}  // namespace
