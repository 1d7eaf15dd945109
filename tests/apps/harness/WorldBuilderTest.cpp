/*
 * Checks how a description of a level turns into a world: sides, buildings and ways are given to a
 * builder first, and Build then returns the finished world or null. Adding a side or building
 * hands back a handle that later calls use to attach buildings, lay ways and look up what was
 * built. Bad input is logged during the add call and leaves Build returning null, while the order
 * of sides in an entered level is judged in Build itself. Each test therefore starts its log
 * capture just before the step whose messages it checks.
 */
#include "apps/harness/WorldBuilder.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "game/buildings/Building.h"
#include "game/buildings/Tower.h"
#include "game/level/Level.h"
#include "game/players/PlayerController.h"

namespace {

using harness::Driver;

// Bad input is refused where it is given, once, and nothing is built from it.
TEST(WorldBuilder, RefusesBadInputAndBuildsNothing) {
  const struct {
    const char* what;
    std::function<void(harness::WorldBuilder&)> give;
    const char* message;
  } cases[] = {
      {"a way from a side never added",
       [](harness::WorldBuilder& b) {
         // The only side has the index in the handle, so index + 1 names none. A building handle
         // reads as side index, tower or not, then position among that side's houses or towers.
         const auto side = b.AddSide(Driver::Idle, harness::Side(1, 2, {harness::House({0, 0, 0}, 5, 30)}));
         b.AddWay({side.index + 1, false, 0}, {side.index, false, 0});
       },
       "a way's start at an unknown building"},
      {"a way to a house its side does not have",
       [](harness::WorldBuilder& b) {
         const auto side = b.AddSide(Driver::Idle, harness::Side(1, 2, {harness::House({0, 0, 0}, 5, 30)}));
         b.AddWay({side.index, false, 0}, {side.index, false, 1});
       },
       "a way's end at an unknown building"},
      {"a way to a tower of a side with houses only",
       [](harness::WorldBuilder& b) {
         const auto side = b.AddSide(Driver::Idle, harness::Side(1, 2, {harness::House({0, 0, 0}, 5, 30)}));
         // Houses and towers are counted apart: position 0 exists as a house here, but not as a
         // tower.
         b.AddWay({side.index, false, 0}, {side.index, true, 0});
       },
       "a way's end at an unknown building"},
      {"a way from a building to itself",
       [](harness::WorldBuilder& b) {
         const auto side = b.AddSide(Driver::Idle, harness::Side(1, 2));
         const auto house = b.AddHouse(side, harness::House({0, 0, 0}, 5, 30));
         b.AddWay(house, house);
       },
       "to itself"},
      {"a house for an unknown side",
       [](harness::WorldBuilder& b) { b.AddHouse({}, harness::House({0, 0, 0}, 5, 30)); },
       "a house for an unknown side"},
      {"one side more than a level holds",
       [](harness::WorldBuilder& b) {
         // The loop runs through i == kMaxSides, so only the last call goes over the limit and one
         // error is logged.
         for (size_t i = 0; i <= harness::WorldBuilder::kMaxSides; ++i) b.AddSide(Driver::Idle, harness::Side(2, 4));
       },
       "at most 10 sides"},
      {"one building more than a level holds",
       [](harness::WorldBuilder& b) {
         const auto side = b.AddSide(Driver::Idle, harness::Side(1, 2));
         for (size_t i = 0; i <= game::LevelLimits::kMaxBuildings; ++i)
           b.AddHouse(side, harness::House({static_cast<float>(i), 0, 0}, 5, 30));
       },
       "at most 200 buildings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::WorldBuilder builder({.windows = false});
    engine::LogCapture log;
    c.give(builder);
    // Counted before Build runs, so the one line must come from the add calls. ASSERT stops here
    // on an empty log, which keeps front() below valid.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(c.message)) << log.Lines().front();
    // The cases also add valid sides, so null shows that one refused call spoils the whole build.
    EXPECT_EQ(builder.Build(), nullptr);
  }
}

// Sides come up in the order given, each building is found by what the builder handed back (towers
// after their side's houses), and the ways are laid between them.
TEST(WorldBuilder, BuildsTheSidesBuildingsAndWaysGiven) {
  harness::WorldBuilder builder({.windows = false});
  const auto human = builder.AddSide(Driver::Human, harness::Side(0, 0));
  const auto other = builder.AddSide(Driver::Idle, harness::Side(1, 2));
  // The tower is added before its side's house, so its handle must still find it once the house is
  // in.
  const auto tower = builder.AddTower(other, harness::Tower({4, 0, 4}, 5, 20));
  const auto home = builder.AddHouse(human, harness::House({-4, 0, -4}, 10, 30));
  const auto target = builder.AddHouse(other, harness::House({4, 0, -4}, 6, 30));
  builder.AddWay(home, target);
  builder.AddWay(home, tower);
  engine::LogCapture log;
  auto world = builder.Build();
  ASSERT_TRUE(world);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  const auto& listed = world->level->playerControllers();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].Get(), world->SideOf(human));
  EXPECT_EQ(listed[1].Get(), world->SideOf(other));
  EXPECT_EQ(world->level->buildings().size(), 3u);
  game::Building* towerBuilt = world->BuildingOf(tower);
  // Fails for a missing building as well as for one of another kind, since dynamic_cast of null
  // gives null; the owner check below relies on it.
  ASSERT_TRUE(dynamic_cast<game::Tower*>(towerBuilt));
  EXPECT_EQ(towerBuilt->Owner(), world->SideOf(other));
  EXPECT_EQ(world->BuildingOf(target)->Level(), 6);
  game::Building& from = *world->BuildingOf(home);
  EXPECT_EQ(from.Owner(), world->SideOf(human));
  ASSERT_EQ(from.GetWayMap().size(), 2u);
  // Ways keep the order of the AddWay calls, target first, although the tower was added earlier.
  EXPECT_EQ(from.GetWayMap()[0].first.Get(), world->BuildingOf(target));
  EXPECT_EQ(from.GetWayMap()[1].first.Get(), towerBuilt);
  // The side has one tower, at position 0, so position 1 finds nothing and gives null.
  EXPECT_EQ(world->BuildingOf({other.index, true, 1}), nullptr);
}

// A level played from the start goes through level generation, which places the human first and the
// neutral owner last: sides given in another order would come back under other ids, so they are refused.
TEST(WorldBuilder, RefusesAPlayedLevelWhoseSidesAreOutOfGenerationOrder) {
  harness::WorldBuilder builder({.entered = true});
  builder.With(Driver::Human, harness::Side(0, 0, {harness::House({-2, 0, -4}, 10, 30)}))
      .With(Driver::Idle, harness::Side(2, 4, {harness::House({0, 0, 0}, 5, 30)}))
      .With(Driver::Computer, harness::Side(1, 2, {harness::House({2, 0, 4}, 10, 30)}));
  // Capture starts after the sides are given, so the message must come from Build.
  engine::LogCapture log;
  EXPECT_EQ(builder.Build(), nullptr);
  EXPECT_TRUE(log.Contains("side 2 is out of that order")) << (log.Lines().empty() ? "" : log.Lines().front());
}

}  // namespace
