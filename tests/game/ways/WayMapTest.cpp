#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "tests/game/ways/PointerPlay.h"

namespace {

using gametest::HouseAt;
using gametest::HumanAgainstComputer;
using gametest::PointerPlay;

// Human houses S (-2, -4) and T (2, -4), computer houses E (-2, 4) and F (2, 4).
struct Pairs : PointerPlay {
  explicit Pairs(int sLevel = 10)
      : PointerPlay(HumanAgainstComputer({HouseAt(-2, -4, sLevel), HouseAt(2, -4)}, {HouseAt(-2, 4), HouseAt(2, 4)})) {}
  game::Building& S() { return HumanBuilding(0); }
  game::Building& T() { return HumanBuilding(1); }
  game::Building& E() { return AiBuilding(0); }
  game::Building& F() { return AiBuilding(1); }
};

// Every way a building holds has one of its lines on that building's side, and nothing else holds it.
void ExpectMapsAgreeWithLines(PointerPlay& w) {
  for (game::WayStandard* way : w.Ways()) {
    game::Building* start = way->StartBuilding();
    game::Building* end = way->EndBuilding();
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->GetWay(*end) == way, way->NormalLineOwner() != nullptr);
    EXPECT_EQ(end->GetWay(*start) == way, way->OppositeLineOwner() != nullptr);
    EXPECT_TRUE(way->NormalLineOwner() || way->OppositeLineOwner());
    EXPECT_EQ(way->GetTransform().Find("PathNormal")->GetSceneObject().ActiveSelf(), way->NormalLineOwner() != nullptr);
    EXPECT_EQ(way->GetTransform().Find("PathOpposite")->GetSceneObject().ActiveSelf(),
              way->OppositeLineOwner() != nullptr);
  }
}

TEST(WayMap, LayingOverAnOwnWayBackLeavesOneWayInTheNewDirection) {
  Pairs p;
  p.T().CreateWay(p.S());
  engine::Ref<game::WayStandard> back = p.T().NewWay();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->EndBuilding(), &p.S());
  EXPECT_EQ(back->NormalLine()->GetPosition(1), p.S().WayPos());
  EXPECT_EQ(p.T().GetWay(p.S()), back.Get());

  p.S().CreateWay(p.T());
  engine::Ref<game::WayStandard> laid = p.S().NewWay();
  EXPECT_EQ(p.T().GetWay(p.S()), nullptr);
  EXPECT_EQ(p.S().GetWay(p.T()), laid.Get());
  p.app.RunFrames(1);
  EXPECT_FALSE(back);
  ASSERT_TRUE(laid);
  EXPECT_EQ(p.Ways().size(), 1u);
  EXPECT_EQ(laid->NormalLine()->GetPosition(0), p.S().WayPos());
  EXPECT_EQ(laid->NormalLine()->GetPosition(1), p.T().WayPos());
  ExpectMapsAgreeWithLines(p);
}

TEST(WayMap, LayingOverAForeignWayBackContestsItWithoutANewWay) {
  Pairs p;
  p.E().CreateWay(p.S());
  engine::Ref<game::WayStandard> back = p.E().NewWay();
  ASSERT_TRUE(back);
  p.S().CreateWay(p.E());
  EXPECT_EQ(p.S().NewWay(), nullptr) << "no way object is made for a contest";
  EXPECT_EQ(p.Ways().size(), 1u);
  EXPECT_EQ(p.S().GetWay(p.E()), back.Get());
  EXPECT_EQ(p.E().GetWay(p.S()), back.Get());
  EXPECT_EQ(back->OppositeLineOwner(), &p.Human());
  ExpectMapsAgreeWithLines(p);

  // The contesting side gives up: the computer's line runs the whole way again.
  back->Destroy(p.S());
  EXPECT_EQ(back->OppositeLineOwner(), nullptr);
  EXPECT_EQ(back->NormalLine()->GetPosition(1), p.S().WayPos());
  EXPECT_EQ(p.S().GetWay(p.E()), nullptr);
  EXPECT_EQ(p.E().GetWay(p.S()), back.Get());
  ExpectMapsAgreeWithLines(p);

  // A reversed way contested again from its start side: the normal line comes back to the middle.
  back->Destroy(p.E());
  ASSERT_TRUE(back);
  p.app.RunFrames(1);
  EXPECT_FALSE(back);
  p.E().CreateWay(p.S());
  engine::Ref<game::WayStandard> again = p.E().NewWay();
  p.S().CreateWay(p.E());      // contested
  again->Destroy(p.E());       // reversed: only the human's line from S
  EXPECT_EQ(again->NormalLineOwner(), nullptr);
  EXPECT_EQ(again->OppositeLine()->GetPosition(1), p.E().WayPos());
  p.E().CreateWay(p.S());      // E lays towards S, which holds this way back: contest again
  const engine::Vec3 mid = (p.S().WayPos() + p.E().WayPos()) * 0.5f;
  EXPECT_EQ(again->NormalLineOwner(), &p.Ai());
  EXPECT_EQ(again->NormalLine()->GetPosition(0), p.E().WayPos());
  EXPECT_EQ(again->NormalLine()->GetPosition(1), mid);
  EXPECT_EQ(again->OppositeLine()->GetPosition(1), mid);
  EXPECT_EQ(p.E().GetWay(p.S()), again.Get());
  ExpectMapsAgreeWithLines(p);
}

TEST(WayMap, ClearAllWayRemovesTheLaidWayAndLeavesTheOthersLine) {
  Pairs p;
  p.S().CreateWay(p.T());
  engine::Ref<game::WayStandard> laid = p.S().NewWay();
  p.E().CreateWay(p.S());
  engine::Ref<game::WayStandard> contested = p.E().NewWay();
  p.S().CreateWay(p.E());
  ASSERT_EQ(p.S().GetWayMap().size(), 2u);
  // A way that only arrives at S is not S's to give up.
  p.F().CreateWay(p.S());
  engine::Ref<game::WayStandard> arriving = p.F().NewWay();

  p.S().ClearAllWay();
  EXPECT_TRUE(p.S().GetWayMap().empty());
  EXPECT_EQ(p.S().RemainWayNum(), p.S().GetWayNum());
  p.app.RunFrames(1);
  EXPECT_FALSE(laid);
  ASSERT_TRUE(contested);
  EXPECT_EQ(contested->OppositeLineOwner(), nullptr);
  EXPECT_EQ(contested->NormalLineOwner(), &p.Ai());
  EXPECT_EQ(contested->NormalLine()->GetPosition(1), p.S().WayPos());
  EXPECT_EQ(p.E().GetWay(p.S()), contested.Get());
  ASSERT_TRUE(arriving);
  EXPECT_EQ(p.F().GetWay(p.S()), arriving.Get());
  ExpectMapsAgreeWithLines(p);
}

TEST(WayMap, CaptureClearsTheCapturedBuildingsWays) {
  Pairs p(0);
  game::Building& s = p.S();
  s.CreateWay(p.T());
  engine::Ref<game::WayStandard> laid = s.NewWay();
  p.E().CreateWay(s);
  engine::Ref<game::WayStandard> arriving = p.E().NewWay();
  ASSERT_EQ(s.Level(), 0);
  s.Damage(1, &p.Ai());  // a hit at level 0 captures
  EXPECT_EQ(s.Owner(), &p.Ai());
  EXPECT_TRUE(s.GetWayMap().empty());
  p.app.RunFrames(1);
  EXPECT_FALSE(laid);
  // The computer's way to S now leads to a building of its own.
  ASSERT_TRUE(arriving);
  EXPECT_EQ(p.E().GetWay(s), arriving.Get());
}

TEST(WayMap, AStageDropKeepsThreeWaysAndOpensNoMore) {
  Pairs p(30);
  p.Start();
  ASSERT_EQ(p.S().GetWayNum(), 3);
  p.S().CreateWay(p.T());
  p.S().CreateWay(p.E());
  p.S().CreateWay(p.F());
  ASSERT_EQ(p.S().GetWayMap().size(), 3u);
  p.S().Damage(25, nullptr);
  EXPECT_EQ(p.S().GetStage(), 1);
  EXPECT_EQ(p.S().GetWayMap().size(), 3u);
  EXPECT_EQ(p.S().RemainWayNum(), -2);
  ExpectMapsAgreeWithLines(p);

  // Pressing it clicks but opens nothing, until all three are gone.
  const size_t ways = p.Ways().size();
  p.Press(PointerPlay::On(p.S()));
  p.Release();
  EXPECT_EQ(p.Ways().size(), ways);
  EXPECT_EQ(p.Pulses(), 0u);
  EXPECT_EQ(p.Sounds("ButtonClick"), 1u);
  p.S().GetWay(p.T())->Destroy(p.S());
  p.S().GetWay(p.E())->Destroy(p.S());
  EXPECT_EQ(p.S().RemainWayNum(), 0);
  p.app.RunFrames(1);
  p.Press(PointerPlay::On(p.S()));
  EXPECT_EQ(p.S().NewWay(), p.S().GetWay(p.F())) << "still no free slot";
  p.Release();
  p.S().GetWay(p.F())->Destroy(p.S());
  p.app.RunFrames(1);
  p.Press(PointerPlay::On(p.S()));
  ASSERT_TRUE(p.S().NewWay());
  EXPECT_EQ(p.S().NewWay()->EndBuilding(), nullptr);
  EXPECT_EQ(p.Pulses(), 1u);
  p.Release();
}

}  // namespace
