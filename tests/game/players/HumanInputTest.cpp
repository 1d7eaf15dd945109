/*
 * Plays press, drag and release gestures on a board of two human and two computer houses and
 * checks how the human player's state, ways and wave react. What lies under the press decides the
 * gesture: an own house with a free slot opens a way, a full or foreign house is only remembered
 * as the start, and bare ground begins a swipe that shows the wave. Each test builds its own Board
 * and calls Start first, except the one about touches before the match.
 */
#include <gtest/gtest.h>

#include "engine/render/TrailRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/shell/AudioSvc.h"
#include "tests/game/ways/PointerPlay.h"

namespace {

using gametest::HouseAt;
using gametest::HumanAgainstComputer;
using gametest::PointerPlay;

// Human houses S (-2, -4, stage 3: three slots) and T (2, -4, stage 2: two slots); computer houses E, F.
struct Board : PointerPlay {
  // The order inside each list matters: the accessors below pick houses by index, so swapping S
  // and T would swap their slot counts in every test.
  Board() : PointerPlay(HumanAgainstComputer({HouseAt(-2, -4, 30, 50), HouseAt(2, -4)}, {HouseAt(-2, 4), HouseAt(2, 4)})) {}
  game::Building& S() { return HumanBuilding(0); }
  game::Building& T() { return HumanBuilding(1); }
  game::Building& E() { return AiBuilding(0); }
  game::Building& F() { return AiBuilding(1); }
  engine::SceneObject& Wave() { return Human().waveTF->GetSceneObject(); }
};

TEST(HumanInput, OwnBuildingWithAFreeSlotClicksVibratesAndOpensAWay) {
  Board b;
  b.Start();
  // Two of S's three slots are used, leaving 1, and both of T's two, leaving 0, so the same press
  // can be compared on a free and a full house.
  b.S().CreateWay(b.T());
  b.S().CreateWay(b.E());
  b.T().CreateWay(b.E());
  b.T().CreateWay(b.F());
  ASSERT_EQ(b.S().RemainWayNum(), 1);
  ASSERT_EQ(b.T().RemainWayNum(), 0);
  const size_t laid = b.Ways().size();

  b.Press(PointerPlay::On(b.S()));
  EXPECT_EQ(b.Sounds("ButtonClick"), 1u);
  EXPECT_EQ(b.Pulses(), 1u);
  EXPECT_EQ(b.Human().StartBuilding.Get(), &b.S());
  ASSERT_EQ(b.Ways().size(), laid + 1);
  ASSERT_TRUE(b.S().NewWay());
  // No end building means the way is still unconnected, which is why the release below removes it
  // and the count returns to laid.
  EXPECT_EQ(b.S().NewWay()->EndBuilding(), nullptr);
  b.Release();
  EXPECT_EQ(b.Ways().size(), laid);
  EXPECT_FALSE(b.Human().StartBuilding);

  // Without this reset the click and pulse of the press on S would be counted again for T.
  b.ClearRecordings();
  b.Press(PointerPlay::On(b.T()));
  EXPECT_EQ(b.Sounds("ButtonClick"), 1u);
  EXPECT_EQ(b.Pulses(), 0u);
  EXPECT_EQ(b.Human().StartBuilding.Get(), &b.T());
  EXPECT_EQ(b.Ways().size(), laid);
  b.Release();
  EXPECT_EQ(b.Ways().size(), laid) << "a connected newest way is never destroyed by a release";

  // With vibration switched off the press still opens a way, without a pulse.
  b.ClearRecordings();
  b.Game().AudioSvc->SetShake(false);
  b.Press(PointerPlay::On(b.S()));
  EXPECT_EQ(b.Pulses(), 0u);
  EXPECT_EQ(b.Ways().size(), laid + 1);
  b.Release();
}

TEST(HumanInput, EnemyPressClicksOnlyAndADragFromItShowsNoWave) {
  Board b;
  b.Start();
  b.Press(PointerPlay::On(b.E()));
  EXPECT_EQ(b.Sounds("ButtonClick"), 1u);
  EXPECT_EQ(b.Pulses(), 0u);
  EXPECT_EQ(b.RefusedMarks().size(), 1u) << "no way starts at a building that is not the player's";
  EXPECT_EQ(b.Human().StartBuilding.Get(), &b.E());
  EXPECT_TRUE(b.Ways().empty());
  // The press already holds E as its start, so moving over open ground does not turn the gesture
  // into a swipe.
  b.DragTo(PointerPlay::Ground(0, 0));
  EXPECT_FALSE(b.Wave().ActiveSelf());
  EXPECT_FALSE(b.Human().isShowWave);
  EXPECT_EQ(b.Sounds("ButtonClick"), 1u);
  b.Release();
  EXPECT_FALSE(b.Human().StartBuilding);
}

TEST(HumanInput, ReleaseOverGroundDestroysTheNewWayOverATargetKeepsIt) {
  Board b;
  b.Start();
  b.Press(PointerPlay::On(b.S()));
  // The Ref turns false once the way is destroyed, so it can be tested after the release where a
  // raw pointer would dangle.
  engine::Ref<game::WayStandard> first = b.S().NewWay();
  ASSERT_TRUE(first);
  b.DragTo(PointerPlay::Ground(-1, 0));
  b.Release();
  EXPECT_FALSE(first);
  EXPECT_TRUE(b.S().GetWayMap().empty());

  b.Press(PointerPlay::On(b.S()));
  engine::Ref<game::WayStandard> second = b.S().NewWay();
  ASSERT_TRUE(second);
  b.DragTo(PointerPlay::On(b.F()));
  b.Release();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->EndBuilding(), &b.F());
  EXPECT_EQ(b.S().GetWay(b.F()), second.Get());
  // A few more frames show that the connected way also outlives the release itself.
  b.app.RunFrames(5);
  EXPECT_TRUE(second);
}

TEST(HumanInput, WaveShowsOnMovementOverTheGroundAndFollowsIt) {
  Board b;
  b.Start();
  b.Press(PointerPlay::Ground(0, 0));
  b.Hold(5);
  EXPECT_FALSE(b.Wave().ActiveSelf()) << "holding still shows no wave";
  EXPECT_FALSE(b.Human().StartBuilding);

  b.DragTo(PointerPlay::Ground(0.5f, 0), 1);
  EXPECT_TRUE(b.Wave().ActiveSelf());
  EXPECT_TRUE(b.Human().isShowWave);
  // The eraser is drawn as a trail behind the finger, starting where the swipe began.
  auto* trail = b.Wave().GetComponent<engine::TrailRenderer>();
  ASSERT_TRUE(trail);
  engine::Vec3 at = b.Human().waveTF->Position();
  EXPECT_NEAR(at.x, 0.5f, 0.05f);
  EXPECT_NEAR(at.y, 0.0f, 0.05f);
  EXPECT_NEAR(at.z, 0.0f, 0.05f);

  b.DragTo(PointerPlay::Ground(-1, 2), 4);
  ASSERT_FALSE(trail->Points().empty());
  // The centre is the midpoint of the drag from (0.5, 0) to (-1, 2). That drag is 2.5 long, so its
  // ends lie 1.25 from the centre and 1.9 leaves some slack, while a trail point from far outside
  // the swipe fails.
  for (const auto& point : trail->Points()) EXPECT_LE(glm::length(point.position - engine::Vec3(-0.25f, 0, 1)), 1.9f);
  at = b.Human().waveTF->Position();
  EXPECT_NEAR(at.x, -1.0f, 0.05f);
  EXPECT_NEAR(at.z, 2.0f, 0.05f);

  // Over a building the swipe goes on over the ground behind it: no way, no click.
  b.DragTo(PointerPlay::On(b.E()), 4);
  EXPECT_TRUE(b.Wave().ActiveSelf());
  EXPECT_TRUE(b.Ways().empty());
  EXPECT_EQ(b.Sounds("ButtonClick"), 0u);

  // Where the ray misses the ground the wave stays put.
  const engine::Vec3 before = b.Human().waveTF->Position();
  engine::SceneObject* ground = b.app.GetScene().FindObject("Ground");
  ASSERT_TRUE(ground);
  ground->SetActive(false);
  b.DragTo(PointerPlay::Ground(1, -1), 3);
  EXPECT_EQ(b.Human().waveTF->Position(), before);
  // The ground has to be back before the next swipe, which needs it under the pointer again.
  ground->SetActive(true);

  b.Release();
  EXPECT_FALSE(b.Wave().ActiveSelf());
  EXPECT_FALSE(b.Human().isShowWave);

  // The next swipe's trail starts where that swipe starts, not where the last one ended.
  b.Press(PointerPlay::Ground(2, -2));
  b.DragTo(PointerPlay::Ground(2.5f, -2), 3);
  ASSERT_TRUE(b.Wave().ActiveSelf());
  // This swipe reaches only 0.25 to each side of its centre. A point left from the earlier swipe,
  // such as (-1, 0, 2), would be about 5.2 away and fail the 0.5 limit.
  for (const auto& point : trail->Points()) EXPECT_LE(glm::length(point.position - engine::Vec3(2.25f, 0, -2)), 0.5f);
  b.Release();
}

TEST(HumanInput, TouchesBeforeTheStartDoNothing) {
  Board b;
  // Start is not called here; the reset makes the zero counts at the end speak for these two
  // gestures alone.
  b.ClearRecordings();
  b.Press(PointerPlay::On(b.S()));
  b.DragTo(PointerPlay::Ground(0, 0));
  EXPECT_FALSE(b.Human().StartBuilding);
  EXPECT_TRUE(b.Ways().empty());
  b.Release();
  b.Press(PointerPlay::Ground(0, 0));
  b.DragTo(PointerPlay::Ground(1, 1));
  EXPECT_FALSE(b.Wave().ActiveSelf());
  b.Release();
  EXPECT_EQ(b.Sounds("ButtonClick"), 0u);
  EXPECT_EQ(b.Pulses(), 0u);
}

TEST(HumanInput, AfterTheEndAGestureInProgressIsLeftAlone) {
  Board b;
  b.Start();
  b.Press(PointerPlay::On(b.S()));
  engine::Ref<game::WayStandard> way = b.S().NewWay();
  ASSERT_TRUE(way);
  // The human loses: the computer takes both houses.
  for (game::Building* h : {&b.S(), &b.T()}) {
    h->Damage(1000, &b.Ai());
    h->Damage(1, &b.Ai());
  }
  // The rest of the test means something only if the match is really over, so it stops here
  // otherwise.
  ASSERT_TRUE(b.Level().IsEnd());
  b.DragTo(PointerPlay::Ground(0, 0));
  // During a match this release over open ground would destroy the unconnected way.
  b.Release();
  b.app.RunFrames(2);
  EXPECT_TRUE(way) << "the unconnected way stays until the level is cleared";
}

}  // namespace
