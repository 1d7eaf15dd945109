#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "tests/game/ways/PointerPlay.h"

namespace {

using gametest::HouseAt;
using gametest::HumanAgainstComputer;
using gametest::PointerPlay;

constexpr float kNear = 0.05f;
const engine::Color kBlockTint{0, 0, 0, 0.5f};

// Human houses S (-2, -4) and T (2, -4), computer houses E (-2, 4) and F (2, 4); all stage 2 (two slots).
struct Field : PointerPlay {
  Field() : PointerPlay(HumanAgainstComputer({HouseAt(-2, -4), HouseAt(2, -4)}, {HouseAt(-2, 4), HouseAt(2, 4)})) {}
  game::Building& S() { return HumanBuilding(0); }
  game::Building& T() { return HumanBuilding(1); }
  game::Building& E() { return AiBuilding(0); }
  game::Building& F() { return AiBuilding(1); }
  engine::Color HumanWayColor() { return Human().PlayerMaterialsData()->wayColor; }
  engine::Color AiWayColor() { return Ai().PlayerMaterialsData()->wayColor; }
  engine::Vec3 Mid(game::Building& a, game::Building& b) { return (a.WayPos() + b.WayPos()) * 0.5f; }
};

void ExpectNear(const engine::Vec3& a, const engine::Vec3& b, float eps = kNear) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

engine::Color Tint(const game::WayStandard& w) { return w.NormalMat()->GetColor("_TintColor"); }

TEST(WayDrawing, FollowsTheGroundLevelWithItsStartAndShrinksOnTheStartBuilding) {
  Field f;
  f.Start();
  f.Press(PointerPlay::On(f.S()));
  game::WayStandard* way = f.S().NewWay();
  ASSERT_TRUE(way);
  engine::Ref<game::WayStandard> ref = way;
  EXPECT_EQ(way->StartBuilding(), &f.S());
  EXPECT_EQ(way->NormalLineOwner(), &f.Human());
  EXPECT_EQ(way->GetTransform().Position(), f.S().WayPos());
  EXPECT_FALSE(way->GetTransform().Find("PathOpposite")->GetSceneObject().ActiveSelf());
  EXPECT_EQ(Tint(*way), f.HumanWayColor());
  EXPECT_TRUE(f.S().GetWayMap().empty());

  f.DragTo(PointerPlay::Ground(-2, 0));
  const engine::LineRenderer& line = *way->NormalLine();
  ExpectNear(line.GetPosition(0), f.S().WayPos(), 1e-5f);
  ExpectNear(line.GetPosition(1), engine::Vec3(-2, f.S().WayPos().y, 0));
  EXPECT_EQ(way->LastBuilding(), nullptr);
  EXPECT_FALSE(way->IsBlock());
  // The trigger box covers the line: from the start towards the pointer, as long as the line.
  const engine::BoxCollider& box = *way->NormalCollider();
  EXPECT_TRUE(box.IsTrigger());
  EXPECT_NEAR(box.Size().z, 4.0f, kNear);
  EXPECT_NEAR(box.Center().z, 2.0f, kNear);
  ExpectNear(box.GetTransform().Forward(), engine::Vec3(0, 0, 1), 1e-3f);
  EXPECT_TRUE(box.GetBounds().Contains(engine::Vec3(-2, 0.8f, -2)));

  f.DragTo(PointerPlay::On(f.S()));
  EXPECT_EQ(line.GetPosition(1), f.S().WayPos());
  EXPECT_EQ(way->LastBuilding(), &f.S());
  EXPECT_FALSE(way->IsBlock());

  f.Release();
  EXPECT_FALSE(ref) << "a way released on its own building is removed";
  EXPECT_TRUE(f.S().GetWayMap().empty());
  EXPECT_TRUE(f.Ways().empty());
}

TEST(WayDrawing, ReleaseOnAFreeForeignBuildingLaysTheWay) {
  Field f;
  f.Start();
  f.Press(PointerPlay::On(f.S()));
  engine::Ref<game::WayStandard> way = f.S().NewWay();
  ASSERT_TRUE(way);
  f.DragTo(PointerPlay::On(f.E()));
  EXPECT_EQ(way->LastBuilding(), &f.E());
  EXPECT_EQ(way->NormalLine()->GetPosition(1), f.E().WayPos());
  EXPECT_FALSE(way->IsBlock());
  EXPECT_EQ(Tint(*way), f.HumanWayColor());
  f.ClearRecordings();

  f.Release();
  ASSERT_TRUE(way);
  EXPECT_EQ(way->EndBuilding(), &f.E());
  EXPECT_EQ(way->LastBuilding(), nullptr);
  EXPECT_EQ(f.S().GetWay(f.E()), way.Get());
  EXPECT_EQ(f.E().GetWay(f.S()), nullptr);

  EXPECT_EQ(f.Pulses(), 1u);
  // Later frames leave a laid way as it is, also while the finger is down elsewhere.
  f.Press(PointerPlay::Ground(3, 0));
  f.DragTo(PointerPlay::Ground(4, 1));
  f.Release();
  EXPECT_EQ(way->NormalLine()->GetPosition(1), f.E().WayPos());
  EXPECT_EQ(f.S().GetWayMap().size(), 1u);
}

TEST(WayDrawing, ABuildingAlreadyHeldIsAnObstructionAndTheDrawnWayGoes) {
  Field f;
  f.Start();
  f.S().CreateWay(f.E());
  engine::Ref<game::WayStandard> held = f.S().NewWay();
  ASSERT_TRUE(held);
  f.app.RunFrames(1);

  f.Press(PointerPlay::On(f.S()));
  engine::Ref<game::WayStandard> drawn = f.S().NewWay();
  ASSERT_TRUE(drawn);
  ASSERT_NE(drawn.Get(), held.Get());
  f.DragTo(PointerPlay::On(f.E()));
  EXPECT_EQ(drawn->NormalLine()->GetPosition(1), f.E().WayPos());
  EXPECT_EQ(drawn->LastBuilding(), nullptr);
  EXPECT_TRUE(drawn->IsBlock());
  EXPECT_EQ(Tint(*drawn), kBlockTint);
  f.ClearRecordings();

  f.Release();
  EXPECT_FALSE(drawn);
  EXPECT_EQ(f.Pulses(), 0u);
  ASSERT_EQ(f.S().GetWayMap().size(), 1u);
  EXPECT_EQ(f.S().GetWay(f.E()), held.Get());
  // Refused where the finger let go, heard as refused.
  EXPECT_EQ(f.RefusedMarks(), std::vector<engine::Vec3>{game::FeedbackFX::InFrontOf(f.app.GetScene(), f.E().WayPos())});
  EXPECT_EQ(f.Sounds(game::PathDefine::WayRefusedMusic), 1u);
}

TEST(WayDrawing, TintFollowsObstructionsWhileHeldAndABlockedReleaseRemovesTheWay) {
  Field f;
  f.Start();
  f.Press(PointerPlay::On(f.S()));
  engine::Ref<game::WayStandard> way = f.S().NewWay();
  ASSERT_TRUE(way);
  // Past T, over the ground: the line runs through T, which is neither end.
  f.DragTo(PointerPlay::Ground(4, -4));
  EXPECT_TRUE(way->IsBlock());
  EXPECT_EQ(Tint(*way), kBlockTint);
  f.DragTo(PointerPlay::Ground(-2, 0));
  EXPECT_FALSE(way->IsBlock());
  EXPECT_EQ(Tint(*way), f.HumanWayColor());
  f.Release();
  EXPECT_FALSE(way);
  EXPECT_EQ(f.RefusedMarks(), std::vector<engine::Vec3>{}) << "letting go over open ground refuses nothing";

  // A rock between S and E blocks the way to E; releasing there connects nothing.
  auto tpl = f.Game().ResSvc->LoadTemplate(game::PathDefine::Obstacle, true);
  ASSERT_TRUE(tpl);
  engine::InstantiateParams params;
  params.parent = f.Level().LevelTF.Get();
  engine::SceneObject* obstacle = tpl->Instantiate(f.app.GetScene(), params);
  engine::Transform& parts = *obstacle->GetTransform().Find("Parts");
  for (size_t i = 0; i < parts.ChildCount(); ++i) parts.GetChild(i)->GetSceneObject().SetActive(i == 0);
  parts.GetChild(0)->SetPosition(engine::Vec3(-2, 0, 0));
  f.app.RunFrames(1);

  f.Press(PointerPlay::On(f.S()));
  way = f.S().NewWay();
  ASSERT_TRUE(way);
  f.DragTo(PointerPlay::On(f.E()));
  EXPECT_EQ(way->LastBuilding(), &f.E());
  EXPECT_TRUE(way->IsBlock());
  f.ClearRecordings();
  f.Release();
  EXPECT_FALSE(way);
  EXPECT_TRUE(f.S().GetWayMap().empty());
  EXPECT_EQ(f.Pulses(), 0u);
  // The refusal is marked once, on the ground in front of the building it was refused at.
  EXPECT_EQ(f.RefusedMarks(), std::vector<engine::Vec3>{game::FeedbackFX::InFrontOf(f.app.GetScene(), f.E().WayPos())});
  f.app.RunFrames(5);
  EXPECT_EQ(f.RefusedMarks().size(), 1u);
}

// The player hears a way laid and a way refused, whether refused at the press (no free slot) or at the
// release (blocked); letting go over open ground says nothing; with the sound switch off none sounds.
TEST(WayDrawing, LayingAndRefusingAWaySoundThroughTheSoundSwitch) {
  for (const bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    Field f;
    f.Start();
    f.Game().AudioSvc->SetAudio(soundOn);
    const size_t expected = soundOn ? 1 : 0;
    f.Press(PointerPlay::On(f.S()));
    f.DragTo(PointerPlay::Ground(-2, 0));
    f.Release();
    EXPECT_EQ(f.Sounds(game::PathDefine::WayLaidMusic), 0u) << "open ground";
    EXPECT_EQ(f.Sounds(game::PathDefine::WayRefusedMusic), 0u) << "open ground";
    for (game::Building* target : {&f.E(), &f.F()}) {
      f.ClearRecordings();
      f.Press(PointerPlay::On(f.S()));
      f.DragTo(PointerPlay::On(*target));
      f.Release();
      EXPECT_EQ(f.S().GetWay(*target) != nullptr, true);
      EXPECT_EQ(f.Sounds(game::PathDefine::WayLaidMusic), expected) << "laid";
    }
    f.ClearRecordings();
    ASSERT_EQ(f.S().RemainWayNum(), 0);
    f.Press(PointerPlay::On(f.S()));
    f.Release();
    EXPECT_EQ(f.Sounds(game::PathDefine::WayRefusedMusic), expected) << "pressed with no free slot";
    EXPECT_EQ(f.Sounds(game::PathDefine::WayLaidMusic), 0u);
  }
}

TEST(WayDrawing, OwnTargetWithAWayBackGivesWayWithoutAPulse) {
  Field f;
  f.Start();
  f.T().CreateWay(f.S());
  engine::Ref<game::WayStandard> back = f.T().NewWay();
  ASSERT_TRUE(back);
  f.app.RunFrames(1);

  f.Press(PointerPlay::On(f.S()));
  engine::Ref<game::WayStandard> drawn = f.S().NewWay();
  f.DragTo(PointerPlay::On(f.T()));
  EXPECT_EQ(drawn->LastBuilding(), &f.T());
  f.ClearRecordings();
  f.Release();

  EXPECT_FALSE(back) << "the way back is removed";
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->EndBuilding(), &f.T());
  EXPECT_EQ(f.S().GetWay(f.T()), drawn.Get());
  EXPECT_EQ(f.T().GetWay(f.S()), nullptr);
  EXPECT_EQ(f.Pulses(), 0u);
  EXPECT_EQ(f.Ways().size(), 1u);
}

// A press on the house an own way leads to, a drag away and back: the own way goes only when the
// release lands on its start (the way back then takes its place), never on a release elsewhere.
TEST(WayDrawing, AWayIsReplacedByItsWayBackOnlyOnAReleaseOverItsStart) {
  struct Case {
    const char* gesture;
    std::vector<engine::Vec3 (*)(Field&)> path;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"up the field and back", {[](Field&) { return PointerPlay::Ground(2, 6); }, [](Field& f) { return PointerPlay::On(f.T()); }}, false},
      {"over its start, away and back", {[](Field& f) { return PointerPlay::On(f.S()); }, [](Field&) { return PointerPlay::Ground(0, 8); },
                                          [](Field& f) { return PointerPlay::On(f.T()); }}, false},
      {"over its start, then onto the ground", {[](Field& f) { return PointerPlay::On(f.S()); }, [](Field&) { return PointerPlay::Ground(0, 0); }}, false},
      {"released on its start", {[](Field&) { return PointerPlay::Ground(2, 6); }, [](Field& f) { return PointerPlay::On(f.S()); }}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gesture);
    Field f;
    f.Start();
    f.S().CreateWay(f.T());
    engine::Ref<game::WayStandard> own = f.S().NewWay();
    ASSERT_TRUE(own);
    f.app.RunFrames(1);
    f.Press(PointerPlay::On(f.T()));
    for (auto* to : c.path) f.DragTo(to(f));
    f.Release();
    f.app.RunFrames(2);
    EXPECT_EQ(static_cast<bool>(own), !c.replaced);
    EXPECT_EQ(f.T().GetWay(f.S()) != nullptr, c.replaced);
    EXPECT_EQ(f.Ways().size(), 1u);
  }
}

TEST(WayDrawing, ForeignTargetWithAWayBackIsContestedOnceAndTheDrawnWayGoes) {
  Field f;
  f.Start();
  f.E().CreateWay(f.S());
  engine::Ref<game::WayStandard> back = f.E().NewWay();
  ASSERT_TRUE(back);
  f.app.RunFrames(1);

  f.Press(PointerPlay::On(f.S()));
  engine::Ref<game::WayStandard> drawn = f.S().NewWay();
  f.DragTo(PointerPlay::On(f.E()));
  // The computer's line lies on the straight way between the two, which is clear.
  EXPECT_EQ(drawn->LastBuilding(), &f.E());
  EXPECT_FALSE(drawn->IsBlock());
  f.ClearRecordings();
  f.Release();

  EXPECT_FALSE(drawn);
  ASSERT_TRUE(back);
  EXPECT_EQ(f.Pulses(), 1u);
  EXPECT_EQ(back->NormalLineOwner(), &f.Ai());
  EXPECT_EQ(back->OppositeLineOwner(), &f.Human());
  EXPECT_TRUE(back->GetTransform().Find("PathOpposite")->GetSceneObject().ActiveSelf());
  const engine::Vec3 mid = f.Mid(f.S(), f.E());
  EXPECT_EQ(back->NormalLine()->GetPosition(1), mid);
  EXPECT_EQ(back->OppositeLine()->GetPosition(0), f.S().WayPos());
  EXPECT_EQ(back->OppositeLine()->GetPosition(1), mid);
  EXPECT_EQ(back->OppositeMat()->GetColor("_TintColor"), f.HumanWayColor());
  EXPECT_EQ(back->NormalMat()->GetColor("_TintColor"), f.AiWayColor());
  EXPECT_EQ(f.E().GetWay(f.S()), back.Get());
  EXPECT_EQ(f.S().GetWay(f.E()), back.Get());
  // Each box covers its own half: the normal one from E to the middle, the opposite one from there to S.
  const engine::Bounds normalBox = back->NormalCollider()->GetBounds();
  const engine::Bounds oppositeBox = back->OppositeCollider()->GetBounds();
  EXPECT_NEAR(normalBox.min.z, 0.0f, kNear);
  EXPECT_NEAR(normalBox.max.z, 4.0f, kNear);
  EXPECT_NEAR(oppositeBox.min.z, -4.0f, kNear);
  EXPECT_NEAR(oppositeBox.max.z, 0.0f, kNear);
  EXPECT_EQ(f.Ways().size(), 1u);
}

TEST(WayDrawing, AContestIsRequestedOnceWhenTheDrawnWayOutlivesTheRelease) {
  // Before the start the human input is idle, so nothing removes the drawn way: it must not contest again.
  Field f;
  f.E().CreateWay(f.S());
  engine::Ref<game::WayStandard> back = f.E().NewWay();
  f.S().CreateWay();
  engine::Ref<game::WayStandard> drawn = f.S().NewWay();
  ASSERT_TRUE(back);
  ASSERT_TRUE(drawn);
  f.Press(PointerPlay::On(f.E()));
  f.Hold(3);
  EXPECT_EQ(drawn->LastBuilding(), &f.E());
  f.ClearRecordings();
  f.Release();
  f.app.RunFrames(30);

  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->EndBuilding(), nullptr);
  EXPECT_EQ(drawn->LastBuilding(), nullptr);
  EXPECT_EQ(f.Pulses(), 1u);
  EXPECT_EQ(back->OppositeLineOwner(), &f.Human());
  EXPECT_EQ(f.S().GetWayMap().size(), 1u);
}

TEST(WayDrawing, ComputerWaysOnlyScroll) {
  Field f;
  f.Start();
  f.E().CreateWay(f.T());
  engine::Ref<game::WayStandard> way = f.E().NewWay();
  ASSERT_TRUE(way);
  // The finger sweeps over the ground and a building: the computer's way neither follows nor tints.
  f.Press(PointerPlay::Ground(0, 0));
  f.DragTo(PointerPlay::On(f.S()));
  f.DragTo(PointerPlay::Ground(4, 0));
  f.Release();
  EXPECT_EQ(way->NormalLine()->GetPosition(1), f.T().WayPos());
  EXPECT_EQ(Tint(*way), f.AiWayColor());
  EXPECT_FALSE(way->IsBlock());
  const double t = f.app.GetScene().GetTime().time;
  const engine::Vec2 offset = way->NormalMat()->GetTextureOffset("_MainTex");
  EXPECT_NEAR(offset.x, -0.5 * t, 1e-4);
  EXPECT_EQ(offset.y, 0.0f);
  EXPECT_EQ(way->OppositeMat()->GetTextureOffset("_MainTex"), offset);
  // The arrow texture is the template's.
  const engine::TextureProperty* tex = way->NormalMat()->GetTextureProperty("_MainTex");
  ASSERT_TRUE(tex);
  EXPECT_TRUE(tex->texture);
}

TEST(WayEraser, CutsOnlyTheHumansLines) {
  Field f;
  f.Start();
  // S and E contest the way between them; F has a way of its own to T.
  f.S().CreateWay(f.E());
  engine::Ref<game::WayStandard> contested = f.S().NewWay();
  f.E().CreateWay(f.S());
  f.F().CreateWay(f.T());
  engine::Ref<game::WayStandard> computer = f.F().NewWay();
  ASSERT_TRUE(contested);
  ASSERT_TRUE(computer);
  ASSERT_EQ(contested->OppositeLineOwner(), &f.Ai());
  f.app.RunFrames(1);

  // A swipe across the human half of the contested way.
  f.Press(PointerPlay::Ground(-4, -2));
  f.DragTo(PointerPlay::Ground(0, -2));
  f.Release();
  f.app.RunFrames(1);
  ASSERT_TRUE(contested);
  EXPECT_EQ(contested->NormalLineOwner(), nullptr);
  EXPECT_FALSE(contested->GetTransform().Find("PathNormal")->GetSceneObject().ActiveSelf());
  EXPECT_EQ(contested->OppositeLineOwner(), &f.Ai());
  EXPECT_EQ(contested->OppositeLine()->GetPosition(1), f.S().WayPos());
  EXPECT_EQ(f.S().GetWay(f.E()), nullptr);
  EXPECT_EQ(f.E().GetWay(f.S()), contested.Get());
  // The computer's line now runs the whole way, and its box with it.
  const engine::Bounds box = contested->OppositeCollider()->GetBounds();
  EXPECT_NEAR(box.min.z, -4.0f, kNear);
  EXPECT_NEAR(box.max.z, 4.0f, kNear);

  // Across both computer lines: nothing happens.
  f.Press(PointerPlay::Ground(-4, 1));
  f.DragTo(PointerPlay::Ground(4, 1), 12);
  f.Release();
  f.app.RunFrames(1);
  ASSERT_TRUE(contested);
  ASSERT_TRUE(computer);
  EXPECT_EQ(contested->OppositeLineOwner(), &f.Ai());
  EXPECT_EQ(computer->NormalLineOwner(), &f.Ai());
  EXPECT_EQ(f.F().GetWay(f.T()), computer.Get());
}

TEST(WayEraser, RemovesALaidHumanWay) {
  Field f;
  f.Start();
  f.S().CreateWay(f.T());
  engine::Ref<game::WayStandard> way = f.S().NewWay();
  ASSERT_TRUE(way);
  f.app.RunFrames(1);
  f.Press(PointerPlay::Ground(0, -6));
  f.DragTo(PointerPlay::Ground(0, -2));
  EXPECT_FALSE(way);
  EXPECT_TRUE(f.S().GetWayMap().empty());
  f.Release();
}

TEST(WayEraser, CutsAContestingHumanLineAndIgnoresOtherColliders) {
  Field f;
  f.Start();
  f.E().CreateWay(f.S());
  engine::Ref<game::WayStandard> way = f.E().NewWay();
  f.S().CreateWay(f.E());  // the human's line is the opposite one, from S to the middle
  ASSERT_TRUE(way);
  ASSERT_EQ(way->OppositeLineOwner(), &f.Human());
  f.app.RunFrames(1);

  // A body that is not the eraser sitting on the human's line changes nothing.
  engine::SceneObject* body = f.app.GetScene().CreateObject("Body", f.Level().LevelTF.Get());
  body->SetLayer(*f.app.GetStore().Layers().NameToLayer("Warrior"));
  body->GetTransform().SetPosition(engine::Vec3(-2, 0.5f, -2));
  body->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
  f.app.RunFrames(2);
  EXPECT_EQ(way->OppositeLineOwner(), &f.Human());
  f.app.GetScene().Destroy(body);

  f.Press(PointerPlay::Ground(-4, -2));
  f.DragTo(PointerPlay::Ground(0, -2));
  f.Release();
  ASSERT_TRUE(way);
  EXPECT_EQ(way->OppositeLineOwner(), nullptr);
  EXPECT_EQ(way->NormalLineOwner(), &f.Ai());
  EXPECT_EQ(way->NormalLine()->GetPosition(1), f.S().WayPos());
  EXPECT_EQ(f.S().GetWay(f.E()), nullptr);
  EXPECT_EQ(f.E().GetWay(f.S()), way.Get());
}

}  // namespace
