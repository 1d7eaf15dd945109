/*
 * Feeds level descriptions written as JSON text to the reader and compares the fields, log lines
 * and results that come back. ReadLevelData comes first: it yields a level, or it yields nothing
 * and logs what it refused. A level that was read can then go to AuditLevel or ValidateLevel,
 * which judge content the reader accepts. A LogCapture is created ahead of the call under test, so
 * the number of captured lines shows whether that call complained. The last two tests go through
 * LoadLevelData and a ResourceStore instead of text held in the test.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/config/BuildingSettings.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/level/LevelReader.h"
#include "game/shell/PathDefine.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/root/GameApp.h"

namespace {

// "H", "T", "AI" and "Obst" have to be present even when empty, while "PT", "PC" and "Nplayer" may
// be left out, as the "no neutral" case below shows.
constexpr const char* kMinimal = R"({"Player":{"PT":0,"PC":0,"H":[],"T":[]},"AI":[],"Obst":[]})";

// Reads nested objects, lists, partly written vectors and the optional neutral side in one go.
// Several elements leave members out on purpose, so the defaults are checked next to the values
// that were written.
TEST(LevelReader, FullDescription) {
  const char* text = R"({
    "Player": {"PT": 0, "PC": 0,
      "H": [{"I": 4, "P": {"x": 2, "y": 5, "z": -3}, "L": 10, "ML": 30, "CBI": true,
             "WT": 2, "WS": 0.5, "CWC": 0.2, "SC": 1, "GL": 2}],
      "T": [{"P": {"x": -1}, "L": 8, "ML": 20, "AD": 1.5, "AR": 2, "SUpL": 1, "RUpL": 0.5, "BS": 6}]},
    "AI": [{"PT": 1, "PC": 2, "H": [{"L": 3}], "T": [], "AD": 4, "MinRD": 1.5, "MaxRD": 3, "BT": 9}],
    "Nplayer": {"PT": 2, "PC": 4, "H": [], "T": [{"L": 1, "BS": 6}]},
    "Obst": [{"OPP": {"x": 1, "z": 2}, "OPR": {"y": 90},
              "OCP": [{"x": 1}, {"z": 1}], "OCR": [{"y": 45}, {}], "S": [true, false]}]})";
  engine::LogCapture log;
  auto level = game::ReadLevelData(text, "full");
  // The level is dereferenced from here on, so a failed read has to end the test at this point.
  ASSERT_TRUE(level);
  EXPECT_TRUE(log.Lines().empty());

  // at() throws on an empty list and the test framework reports that as a failure, where [0] would
  // read past the end.
  const auto& h = level->Player.H.at(0);
  EXPECT_EQ(h.P, engine::Vec3(2, 5, -3));  // "y" is dropped at placement, not here
  EXPECT_EQ(h.L, 10);
  EXPECT_EQ(h.ML, 30);
  EXPECT_TRUE(h.CBI);
  EXPECT_EQ(h.WT, 2);
  EXPECT_FLOAT_EQ(h.WS, 0.5f);
  // 0.2 has no exact binary form, so the comparison allows for rounding instead of asking for
  // identical bits.
  EXPECT_FLOAT_EQ(h.CWC, 0.2f);
  EXPECT_FLOAT_EQ(h.SC, 1);
  EXPECT_FLOAT_EQ(h.GL, 2);
  // The text gave 4, so a 0 here shows that the value was not stored.
  EXPECT_EQ(h.I, 0);  // ignored

  const auto& t = level->Player.T.at(0);
  // Only "x" was written for this position; the two missing components read as 0.
  EXPECT_EQ(t.P, engine::Vec3(-1, 0, 0));
  EXPECT_FLOAT_EQ(t.AD, 1.5f);
  EXPECT_FLOAT_EQ(t.AR, 2);
  EXPECT_FLOAT_EQ(t.RUpL, 0.5f);
  EXPECT_FLOAT_EQ(t.BS, 6);

  // The size is asserted before [0] is used, since that index is not checked.
  ASSERT_EQ(level->AI.size(), 1u);
  const auto& ai = level->AI[0];
  EXPECT_EQ(ai.PT, 1);
  EXPECT_EQ(ai.PC, 2);
  EXPECT_FLOAT_EQ(ai.AD, 4);
  EXPECT_FLOAT_EQ(ai.MinRD, 1.5f);
  EXPECT_FLOAT_EQ(ai.MaxRD, 3);
  EXPECT_EQ(ai.H.at(0).L, 3);
  EXPECT_FLOAT_EQ(ai.H.at(0).WS, 0);  // a house without "WS" produces at speed 0

  ASSERT_TRUE(level->Nplayer);
  EXPECT_EQ(level->Nplayer->PT, 2);
  EXPECT_EQ(level->Nplayer->T.size(), 1u);

  const auto& o = level->Obst.at(0);
  EXPECT_EQ(o.OPP, engine::Vec3(1, 0, 2));
  EXPECT_EQ(o.OPR, engine::Vec3(0, 90, 0));
  ASSERT_EQ(o.OCP.size(), 2u);
  EXPECT_EQ(o.OCP[1], engine::Vec3(0, 0, 1));
  // An empty object is still an element: the second "OCR" entry becomes a zero vector instead of
  // being skipped, which keeps the rotations in step with the positions.
  EXPECT_EQ(o.OCR[1], engine::Vec3(0, 0, 0));
  EXPECT_EQ(o.S, (std::vector<bool>{true, false}));
}

// These texts must be accepted without a single log line, however odd they look. The members that
// are left out, ignored or null are then looked at one by one after the loop.
TEST(LevelReader, OptionalIgnoredAndNullMembers) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The lines after the loop pick cases 3 to 7 by index, so a case that is inserted or moved means
  // changing those indexes as well.
  const Case cases[] = {
      {"minimal", kMinimal},
      {"no neutral", R"({"Player":{"H":[],"T":[]},"AI":[],"Obst":[]})"},
      {"null neutral", R"({"Player":{"H":[],"T":[]},"AI":[],"Obst":[],"Nplayer":null})"},
      {"ignored members of any value",
       R"({"Player":{"H":[{"I":"x"}],"T":[],"R":7,"F":"f","SF":[1],"FL":{"a":1}},
           "AI":[{"H":[],"T":[],"BT":[true]}],"Obst":[]})"},
      {"unknown names anywhere",
       R"({"Zzz":1,"Player":{"H":[{"P":{"x":1,"w":"?"},"Q":[]}],"T":[],"colour":"blue"},
           "AI":[],"Obst":[{"OPP":{"q":1},"extra":null}]})"},
      {"null members keep defaults",
       R"({"Player":{"PC":null,"H":[{"P":null,"L":null,"WS":null,"CBI":null}],"T":[]},"AI":[],
           "Obst":[{"OCP":null,"S":null}]})"},
      {"member order", R"({"Obst":[],"AI":[],"Player":{"T":[],"H":[],"PC":3}})"},
      {"integral number written with a zero fraction", R"({"Player":{"H":[{"L":3.0}],"T":[]},"AI":[],"Obst":[]})"},
  };
  for (const auto& c : cases) {
    // Adds the case name to the failures of this round. A failed ASSERT below ends the whole test,
    // not just this case, so the name tells where it stopped.
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the lines of one text from counting against the next.
    engine::LogCapture log;
    auto level = game::ReadLevelData(c.text, c.name);
    ASSERT_TRUE(level);
    EXPECT_TRUE(log.Lines().empty());
  }
  // The results are dereferenced unchecked from here on because the loop has already read these
  // same texts successfully.
  auto none = game::ReadLevelData(kMinimal, "m");
  EXPECT_FALSE(none->Nplayer);
  EXPECT_TRUE(none->AI.empty());
  EXPECT_TRUE(none->Obst.empty());
  // "I" was a string, "R" a number and "BT" a list in this text. Ignored members are not checked
  // for their type either, so the wrong kind of value neither fails the read nor reaches the
  // field.
  auto ignored = game::ReadLevelData(cases[3].text, "i");
  EXPECT_TRUE(ignored->Player.R.empty());
  EXPECT_EQ(ignored->Player.H.at(0).I, 0);
  EXPECT_EQ(ignored->AI.at(0).BT, 0);
  auto unknown = game::ReadLevelData(cases[4].text, "u");
  // The unknown "w" inside the position does not disturb its neighbour "x", and "y" and "z" still
  // default to 0.
  EXPECT_EQ(unknown->Player.H.at(0).P, engine::Vec3(1, 0, 0));
  // For an optional member null means the same as leaving it out. For a required one it counts as
  // missing, as the Player case of the next test shows.
  auto nulls = game::ReadLevelData(cases[5].text, "n");
  EXPECT_EQ(nulls->Player.H.at(0).L, 0);
  EXPECT_TRUE(nulls->Obst.at(0).OCP.empty());
  EXPECT_EQ(game::ReadLevelData(cases[6].text, "o")->Player.PC, 3);
  // What counts is the value and not its spelling: 3.0 has no fraction and reads as 3, while 3.5
  // is refused in the next test.
  EXPECT_EQ(game::ReadLevelData(cases[7].text, "z")->Player.H.at(0).L, 3);
}

// Each text holds exactly one fault, so exactly one line is expected. Faults inside the
// description are named by their path from the root, with dots between members and indexes counted
// from 0, as in Obst[0].S[1].
TEST(LevelReader, InvalidDescriptionsYieldNothingAndNameTheKey) {
  struct Case {
    const char* text;
    const char* key;  // expected in the report
  };
  // The key is searched for as a part of the line. Entries with words after the path fix the
  // wording too, the others only the path. The last case is a whole number, but 3000000000 is
  // above 2147483647, the largest 32-bit int, and must be refused instead of wrapping round.
  const Case cases[] = {
      {"{\"Player\":", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"AI":[],"Obst":[]})", "Player: missing"},
      {R"({"Player":null,"AI":[],"Obst":[]})", "Player: missing"},
      {R"({"Player":{"H":[],"T":[]},"Obst":[]})", "AI: missing"},
      {R"({"Player":{"H":[],"T":[]},"AI":[]})", "Obst: missing"},
      {R"({"Player":{"T":[]},"AI":[],"Obst":[]})", "Player.H: missing"},
      {R"({"Player":{"H":[],"T":[]},"AI":[{"H":[]}],"Obst":[]})", "AI[0].T: missing"},
      {R"({"Player":{"H":[],"T":[]},"AI":[],"Nplayer":{"T":[]},"Obst":[]})", "Nplayer.H: missing"},
      {R"({"Player":{"H":[{"L":3.5}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].L: expected an integer"},
      {R"({"Player":{"PC":"0","H":[],"T":[]},"AI":[],"Obst":[]})", "Player.PC"},
      {R"({"Player":{"H":[{"WT":1.5}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].WT"},
      {R"({"Player":{"H":[{"WS":"fast"}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].WS"},
      {R"({"Player":{"H":[{"CBI":1}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].CBI"},
      {R"({"Player":{"H":[{"P":[1,0,2]}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].P"},
      {R"({"Player":{"H":[{"P":{"x":"1"}}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].P.x"},
      {R"({"Player":{"H":{},"T":[]},"AI":[],"Obst":[]})", "Player.H: expected an array"},
      {R"({"Player":{"H":[null],"T":[]},"AI":[],"Obst":[]})", "Player.H[0]"},
      {R"({"Player":{"H":[],"T":[]},"AI":{},"Obst":[]})", "AI: expected an array"},
      {R"({"Player":{"H":[],"T":[]},"AI":[3],"Obst":[]})", "AI[0]"},
      {R"({"Player":{"H":[],"T":[{"AR":true,"BS":6}]},"AI":[],"Obst":[]})", "Player.T[0].AR"},
      {R"({"Player":{"H":[],"T":[]},"AI":[{"H":[],"T":[],"MinRD":"1"}],"Obst":[]})", "AI[0].MinRD"},
      {R"({"Player":{"H":[],"T":[]},"AI":[],"Obst":[{"S":[true,1]}]})", "Obst[0].S[1]"},
      {R"({"Player":{"H":[],"T":[]},"AI":[],"Obst":[{"OCP":[{"x":1},5]}]})", "Obst[0].OCP[1]"},
      {R"({"Player":{"H":[],"T":[]},"AI":[],"Obst":[{"OPR":7}]})", "Obst[0].OPR"},
      {R"({"Player":{"H":[],"T":[]},"AI":[],"Nplayer":5,"Obst":[]})", "Nplayer"},
      {R"({"Player":{"H":[{"L":3000000000}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].L"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    engine::LogCapture log;
    EXPECT_FALSE(game::ReadLevelData(c.text, "level 4"));
    // Asserted and not just expected, because the messages below index the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("level 4")) << log.Lines()[0];
    EXPECT_TRUE(log.Contains(c.key)) << log.Lines()[0];
  }
}

// A fault does not stop the reader: it goes on to the siblings and to the later keys, so one run
// lists them all. The three faults lie at different depths, in a list element, in a side and at
// the root, and the result is still nothing.
TEST(LevelReader, EveryFaultOfADescriptionIsReported) {
  engine::LogCapture log;
  EXPECT_FALSE(game::ReadLevelData(R"({"Player":{"H":[{"L":1.5}]},"Obst":[]})", "level 2"));
  EXPECT_EQ(log.Lines().size(), 3u);  // H[0].L, T missing, AI missing
}

// Joins n copies with commas and puts none in front of the first, so the result fits between JSON
// brackets. Repeat("{}", 3) gives {},{},{} and a count of 0 gives an empty string.
std::string Repeat(const std::string& element, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + element;
  return out;
}

// Every count, level, position and speed that a description can ask for has a bound, and a value past
// it is refused naming the key, before anything is built from it.
TEST(LevelReader, ValuesPastTheirLimitsAreRefusedNamingTheKey) {
  // The tower has to carry "BS": a tower without it is refused, which would add further lines to
  // the cases that are about the number of towers.
  const std::string house = R"({"L":1,"ML":10})", tower = R"({"BS":6})";
  // The first two arguments are the insides of the lists, without brackets. A caller that passes
  // its own rest must supply both "AI" and "Obst", or a missing key is reported as well.
  auto level = [](const std::string& playerH, const std::string& playerT, const std::string& rest = R"("AI":[],"Obst":[])") {
    return R"({"Player":{"H":[)" + playerH + R"(],"T":[)" + playerT + "]}," + rest + "}";
  };
  // 150 houses here and 60 for the player are each below 200, but together they make 210, so the
  // case built from them shows that the bound also holds for the sum over the sides. A single list
  // of 201 must still give just one line.
  const std::string aiSide = R"({"PC":2,"H":[)" + Repeat(house, 150) + R"(],"T":[]})";
  // The text is an owning string because it is put together at run time; a pointer into the
  // temporary would dangle once the table is built.
  struct Case {
    std::string text;
    const char* key;
  };
  // The bounds lie within what the type can hold: 2147483647 fits an int and is refused all the
  // same. "{}" for a tower fails because the default of "BS" is itself out of range. Two entries
  // also fix how the value and its range are printed, 1e30 appearing as 1e+30.
  const Case cases[] = {
      {level(R"({"L":-1})", ""), "Player.H[0].L"},
      {level(R"({"L":2147483647,"ML":60})", ""), "Player.H[0].L"},
      {level(R"({"ML":10000})", ""), "Player.H[0].ML"},
      {level(R"({"ML":-5})", ""), "Player.H[0].ML"},
      {level(R"({"P":{"x":1e6}})", ""), "Player.H[0].P"},
      {level(R"({"WS":1e9})", ""), "Player.H[0].WS"},
      {level(R"({"CWC":-0.5})", ""), "Player.H[0].CWC: -0.5 is outside 0 to 10"},
      {level(R"({"CWC":1e9})", ""), "Player.H[0].CWC"},
      {level("", "{}"), "Player.T[0].BS"},
      {level("", R"({"BS":0})"), "Player.T[0].BS"},
      {level("", R"({"BS":-3})"), "Player.T[0].BS"},
      {level("", R"({"BS":6,"AR":-1})"), "Player.T[0].AR"},
      {level("", R"({"BS":6,"AR":1e30})"), "Player.T[0].AR: 1e+30 is outside 0 to 50"},
      {level("", R"({"BS":6,"RUpL":-2})"), "Player.T[0].RUpL"},
      {level(Repeat(house, 201), ""), "Player.H: holds 201"},
      {level(Repeat(house, 60), "", R"("AI":[)" + aiSide + R"(],"Obst":[])"), "200"},
      {level("", Repeat(tower, 101)), "Player.T: holds 101"},
      {level(house, "", R"("AI":[)" + Repeat(R"({"H":[],"T":[]})", 9) + R"(],"Obst":[])"), "AI: holds 9"},
      {level(house, "", R"("AI":[],"Obst":[)" + Repeat("{}", 101) + "]"), "Obst: holds 101"},
      {level(house, "", R"("AI":[],"Obst":[{"OCP":[)" + Repeat("{}", 65) + "]}]"), "Obst[0].OCP: holds 65"},
      {level(house, "", R"("AI":[],"Obst":[{"S":[)" + Repeat("true", 65) + "]}]"), "Obst[0].S: holds 65"},
      {level(house, "", R"("AI":[],"Obst":[{"OCP":[{"z":-2000}]}])"), "Obst[0].OCP[0]"},
  };
  for (const auto& c : cases) {
    // The cases about counts run to thousands of characters, so the trace is cut to the first 120.
    SCOPED_TRACE(c.text.substr(0, 120));
    engine::LogCapture log;
    EXPECT_FALSE(game::ReadLevelData(c.text, "big"));
    // The message is built only on failure, when the log may just as well be empty, so the first
    // line is fetched only if there is one.
    ASSERT_EQ(log.Lines().size(), 1u) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_TRUE(log.Contains("big: ")) << log.Lines()[0];
    EXPECT_TRUE(log.Contains(c.key)) << log.Lines()[0];
  }
  // At the bounds themselves everything is read.
  engine::LogCapture log;
  // The end points belong to the ranges: "AR" 50 passes here against the reported range of 0 to
  // 50, and "ML" 9999 passes where 10000 was refused above.
  EXPECT_TRUE(game::ReadLevelData(level(Repeat(R"({"L":9999,"ML":9999,"P":{"x":-1000,"z":1000}})", 100),
                                        Repeat(R"({"BS":1,"AR":50})", 100)),
                                  "full"));
  // The first line is fetched only when this check fails, and then there is at least one.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

// What can be played but is surely a mistake is for the tools to report.
TEST(LevelAudit, FlagsLevelsAboveTheirMaximumSharedColoursAndMatchesThatCannotEnd) {
  // The key must be null when no fault is expected and the warning null when none is; the loop
  // uses null to skip the text checks.
  struct Case {
    const char* text;
    int faults;
    const char* key;       // in the one fault
    const char* warning;   // in the one warning
  };
  // A level equal to the maximum passes, 10 against 10, and 11 does not. A tower with "L" 3 and no
  // "ML" fails because its maximum defaults to 0. For the radius, 50 x (1 + 1.26 x 50) = 50 x 64 =
  // 3200 is past 6, while 2 x (1 + 1.26 x 0.5) = 3.26 fits. When two sides share a colour, the
  // later one is named.
  const Case cases[] = {
      {R"({"Player":{"PC":0,"H":[{"L":5,"ML":10}],"T":[]},"AI":[{"PC":2,"H":[{"L":10,"ML":10}],"T":[]}],"Obst":[]})", 0, nullptr, nullptr},
      {R"({"Player":{"PC":0,"H":[{"L":11,"ML":10}],"T":[]},"AI":[{"PC":2,"H":[{}],"T":[]}],"Obst":[]})", 1, "Player.H[0].L", nullptr},
      {R"({"Player":{"PC":0,"H":[{}],"T":[]},"AI":[{"PC":2,"H":[],"T":[{"L":3,"BS":6}]}],"Obst":[]})", 1, "AI[0].T[0].L", nullptr},
      // The firing radius at stage 3 past the scene's budget (it plays held there).
      {R"({"Player":{"PC":0,"H":[{}],"T":[{"AR":50,"RUpL":50,"BS":1}]},"AI":[{"PC":2,"H":[{}],"T":[]}],"Obst":[]})", 1,
       "Player.T[0].AR: the firing radius at stage 3, AR x (1 + 1.26 x RUpL), is 3200; the scene's budget is 6", nullptr},
      {R"({"Player":{"PC":0,"H":[{}],"T":[{"AR":2,"RUpL":0.5,"BS":1}]},"AI":[{"PC":2,"H":[{}],"T":[]}],"Obst":[]})", 0, nullptr, nullptr},
      {R"({"Player":{"PC":2,"H":[{}],"T":[]},"AI":[{"PC":1,"H":[{}],"T":[]},{"PC":2,"H":[],"T":[]}],"Obst":[]})", 1, "AI[1].PC", nullptr},
      // Grey is nobody's colour in the progress bar: any number of sides may wear it.
      {R"({"Player":{"PC":0,"H":[{}],"T":[]},"AI":[{"PC":4,"H":[{}],"T":[]}],"Nplayer":{"PC":4,"H":[],"T":[]},"Obst":[]})", 0, nullptr, nullptr},
      {R"({"Player":{"PC":0,"H":[],"T":[]},"AI":[{"PC":2,"H":[{}],"T":[]}],"Obst":[]})", 0, nullptr, "human side"},
      {R"({"Player":{"PC":0,"H":[{}],"T":[]},"AI":[{"PC":2,"H":[],"T":[]}],"Nplayer":{"PC":4,"H":[],"T":[]},"Obst":[]})", 0, nullptr, "no side but"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto level = game::ReadLevelData(c.text, "level 3");
    ASSERT_TRUE(level);
    // Created after the read, unlike in the reader tests, so that only lines from the audit are
    // counted.
    engine::LogCapture log;
    const game::LevelAudit audit = game::AuditLevel(*level, "level 3");
    EXPECT_EQ(audit.faults, c.faults);
    // Faults are logged as well as counted. Warnings are only handed back in the result, so the
    // cases that expect one still need an empty log.
    ASSERT_EQ(log.Lines().size(), static_cast<size_t>(c.faults));
    // Appending a null pointer to a string is undefined, so the cases without a fault have to skip
    // this.
    if (c.key) {
      EXPECT_TRUE(log.Contains(std::string("level 3: ") + c.key)) << log.Lines()[0];
    }
    ASSERT_EQ(audit.warnings.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_NE(audit.warnings[0].find(c.warning), std::string::npos) << audit.warnings[0];
    }
  }
}

// Serves one kind of house and one tower. The house answers to "WT" 1, so the tests use 0 and 2 as
// kinds that are not configured. The tower must stay last, because a later test removes it with
// pop_back.
game::BuildingSettings Buildings() {
  game::BuildingSettings s;
  game::BuildingConfig house;
  house.buildingsType = game::BuildingsType::House;
  house.warriorType = game::WarriorType::Default;
  game::BuildingConfig tower;
  tower.buildingsType = game::BuildingsType::Tower;
  s.buildingConfigs = {house, tower};
  return s;
}

// Makes one material entry per number, in the order given. The cast lets the tests write the same
// numbers here as in the "PC" of a description.
game::PlayerMaterialSettings Colours(std::initializer_list<int> colours) {
  game::PlayerMaterialSettings s;
  for (int c : colours) {
    game::PlayerMaterialsData d;
    d.color = static_cast<game::PlayersColors>(c);
    s.playerMaterials.push_back(d);
  }
  return s;
}

TEST(ValidateLevel, ReportsWhatTheConfigurationCannotServe) {
  const auto buildings = Buildings();
  const auto colours = Colours({0, 2, 4});
  // The requirements point to the two objects above and do not own them, so both must live as long
  // as this is in use.
  const game::LevelRequirements all{.buildings = &buildings, .colours = &colours, .obstacleParts = 3};
  struct Case {
    const char* text;
    const char* key;  // null: valid
  };
  // Only the first case is valid, and its four "S" entries against three parts show that extra
  // ones there are accepted. The others break one thing each: "WT" 2 or 0, "PC" 3 or 1 where 0, 2
  // and 4 are configured, two "OCR" entries or one "S" entry for three parts.
  const Case cases[] = {
      {R"({"Player":{"PC":0,"H":[{"WT":1}],"T":[{"BS":6}]},"AI":[{"PC":2,"H":[],"T":[]}],"Nplayer":{"PC":4,"H":[],"T":[]},
           "Obst":[{"OCP":[{},{},{}],"OCR":[{},{},{}],"S":[true,true,true,false]}]})",
       nullptr},
      {R"({"Player":{"PC":0,"H":[{"WT":1},{"WT":2}],"T":[]},"AI":[],"Obst":[]})", "Player.H[1].WT"},
      {R"({"Player":{"PC":0,"H":[{"WT":0}],"T":[]},"AI":[],"Obst":[]})", "Player.H[0].WT"},
      {R"({"Player":{"PC":0,"H":[],"T":[]},"AI":[{"PC":3,"H":[],"T":[]}],"Obst":[]})", "AI[0].PC"},
      {R"({"Player":{"PC":0,"H":[],"T":[]},"AI":[],"Nplayer":{"PC":1,"H":[],"T":[]},"Obst":[]})", "Nplayer.PC"},
      {R"({"Player":{"PC":0,"H":[],"T":[]},"AI":[],"Obst":[{"OCP":[{},{},{}],"OCR":[{},{}],"S":[true,true,true]}]})",
       "Obst[0].OCR"},
      {R"({"Player":{"PC":0,"H":[],"T":[]},"AI":[],"Obst":[{"OCP":[{},{},{}],"OCR":[{},{},{}],"S":[true]}]})",
       "Obst[0].S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto level = game::ReadLevelData(c.text, "level 5");
    // The reader accepts all these texts; what is wrong with them shows only when they are
    // compared with the configuration.
    ASSERT_TRUE(level);
    engine::LogCapture log;
    EXPECT_EQ(game::ValidateLevel(*level, "level 5", all), c.key == nullptr);
    if (!c.key) {
      EXPECT_TRUE(log.Lines().empty());
      // A valid case ends here, since the checks below need a logged line and a key that is not
      // null.
      continue;
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("level 5"));
    EXPECT_TRUE(log.Contains(c.key)) << log.Lines()[0];
  }
}

TEST(ValidateLevel, TowersNeedATowerConfiguration) {
  game::BuildingSettings housesOnly = Buildings();
  // Removes the tower and leaves the house, which relies on the order in which Buildings fills the
  // list.
  housesOnly.buildingConfigs.pop_back();
  auto level = game::ReadLevelData(R"({"Player":{"H":[],"T":[{"BS":6}]},"AI":[],"Obst":[]})", "l");
  ASSERT_TRUE(level);
  engine::LogCapture log;
  EXPECT_FALSE(game::ValidateLevel(*level, "l", {.buildings = &housesOnly, .colours = nullptr, .obstacleParts = std::nullopt}));
  EXPECT_TRUE(log.Contains("Player.T"));
  // Checks that are not given do not run.
  EXPECT_TRUE(game::ValidateLevel(*level, "l", {}));
}

// The shipped level configuration: at least MaxLevel entries, each a description that reads
// cleanly and fits the shipped configuration assets.
TEST(ShippedLevels, EveryLevelReadsAndValidates) {
  // Declared before the app so that it is destroyed after it.
  engine::HeadlessPlatform platform;
  game::GameApp app(platform);  // the configuration names templates: every game type and asset kind
  engine::ResourceStore& store = app.GetStore();
  // Starts once the app is built, so lines from its construction do not count. From here it covers
  // the loading of the configuration and of all the levels, and it is checked once at the end.
  engine::LogCapture log;
  auto setting = engine::LoadRecord<game::LevelSetting>(store, game::LevelSetting::Path);
  auto buildings = engine::LoadRecord<game::BuildingSettings>(store, "ResCfgs/BuildingSettings");
  auto colours = engine::LoadRecord<game::PlayerMaterialSettings>(store, "ResCfgs/PlayerMaterialSettings");
  ASSERT_TRUE(setting && buildings && colours);
  // More entries than MaxLevel are allowed, and the loop does not look at them. With fewer, the
  // index in the loop would run past the end.
  ASSERT_GE(setting->levelConfigs.size(), static_cast<size_t>(game::Constant::MaxLevel));
  for (int n = 1; n <= game::Constant::MaxLevel; ++n) {
    SCOPED_TRACE(n);
    // Level numbers start at 1 and the list at 0, so level 1 is entry 0.
    const auto& entry = setting->levelConfigs[static_cast<size_t>(n - 1)];
    EXPECT_FALSE(entry.LevelTemplate);
    auto level = game::LoadLevelData(store, entry.LevelCfg);
    ASSERT_TRUE(level);
    EXPECT_TRUE(game::ValidateLevel(*level, entry.LevelCfg, {.buildings = buildings.get(), .colours = colours.get(), .obstacleParts = 3}));
    // "PT" has to be 0 for the player, 1 for an AI side and 2 for the neutral one.
    EXPECT_EQ(level->Player.PT, 0);
    // Validation does not ask for this: the test above passes a text whose "H" and "AI" are both
    // empty. A shipped level needs a house for the player and at least one opponent.
    EXPECT_FALSE(level->Player.H.empty());
    EXPECT_FALSE(level->AI.empty());
    for (const auto& ai : level->AI) EXPECT_EQ(ai.PT, 1);
    if (level->Nplayer) {
      EXPECT_EQ(level->Nplayer->PT, 2);
    }
  }
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// An asset that cannot be found ends like a bad description: nothing is returned and the log names
// the path that was asked for.
TEST(LevelReader, MissingTextAssetIsReported) {
  engine::ComponentRegistry registry;
  engine::ResourceStore store(WB_ASSETS_DIR, registry);
  engine::LogCapture log;
  EXPECT_FALSE(game::LoadLevelData(store, "ResCfgs/level/Levels/NoSuchLevel"));
  EXPECT_TRUE(log.Contains("ResCfgs/level/Levels/NoSuchLevel"));
}

}  // namespace
