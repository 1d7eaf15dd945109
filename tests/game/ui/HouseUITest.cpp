#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/PathDefine.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/LabelRig.h"

namespace {

using game::HouseUI;
using overlaytest::LabelRig;

TEST(HouseUI, InitWindLoadsTheLabelTemplateCachedAndAddHouseUIPutsLabelsUnderContent) {
  LabelRig rig;
  ASSERT_TRUE(rig.wind->houseUITemplate);
  EXPECT_EQ(rig.wind->houseUITemplate->Path(), "ResTemplates/ui/HouseUiView");
  EXPECT_TRUE(rig.res->TemplateCache().Contains(game::PathDefine::HouseUI));
  HouseUI* a = rig.wind->AddHouseUI();
  HouseUI* b = rig.wind->AddHouseUI();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(rig.Content().Children().size(), 2u);
  EXPECT_EQ(a->GetTransform().Parent(), &rig.Content());
  // The shipped label: an icon, a caption readable on a phone, three dots, two role sprites.
  ASSERT_TRUE(a->Iron && a->txtLevel && a->WayDots);
  EXPECT_GE(a->txtLevel->FontSize(), 48);
  EXPECT_EQ(rig.Dots(*a).size(), 3u);
  EXPECT_TRUE(a->shieldSprite && a->swordSprite);
  EXPECT_NE(a->shieldSprite, a->swordSprite);
  // Labels must not catch the pointer meant for the buildings beneath them.
  EXPECT_EQ(rig.scene.GetSystem<engine::UiInput>()->Raycast(engine::Vec2(a->GetTransform().Position())), nullptr);
}

TEST(HouseUI, AddHouseUIWithoutTemplateLogsAndCreatesNothing) {
  LabelRig rig;
  rig.wind->houseUITemplate = nullptr;
  engine::LogCapture log;
  EXPECT_EQ(rig.wind->AddHouseUI(), nullptr);
  EXPECT_TRUE(log.Contains("ResTemplates/ui/HouseUiView"));
  EXPECT_TRUE(rig.Content().Children().empty());
}

TEST(HouseUI, ClearHouseUIRemovesEveryLabelByTheNextFrame) {
  LabelRig rig;
  rig.wind->ClearHouseUI();  // none: nothing happens
  engine::Ref<HouseUI> a = rig.wind->AddHouseUI();
  engine::Ref<HouseUI> b = rig.wind->AddHouseUI();
  rig.wind->ClearHouseUI();
  EXPECT_EQ(rig.Content().Children().size(), 2u) << "destruction waits for the end of the frame";
  rig.Run(1.0f / 60.0f);
  EXPECT_TRUE(rig.Content().Children().empty());
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST(HouseUI, WayNumShowsTheLastDots) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  struct Case {
    int wayNum;
    std::vector<bool> shown;
  };
  for (const Case& c : std::vector<Case>{{2, {false, true, true}}, {0, {false, false, false}}, {5, {true, true, true}},
                                         {3, {true, true, true}}, {1, {false, false, true}}, {-2, {false, false, false}}}) {
    ui->SetWayNum(c.wayNum);
    const auto dots = rig.Dots(*ui);
    for (size_t i = 0; i < dots.size(); ++i) EXPECT_EQ(dots[i]->ActiveSelf(), c.shown[i]) << "wayNum " << c.wayNum << " dot " << i;
  }
}

// The shown dots sit centred under the caption, whatever their number.
TEST(HouseUI, ShownDotsAreCentredUnderTheCaption) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  ASSERT_GT(ui->dotSpacing, 0.0f);
  const float d = ui->dotSpacing;
  for (const auto& [wayNum, xs] : std::vector<std::pair<int, std::vector<float>>>{
           {1, {0}}, {2, {-d / 2, d / 2}}, {3, {-d, 0, d}}, {1, {0}}}) {
    ui->SetWayNum(wayNum);
    std::vector<float> shown;
    for (engine::SceneObject* dot : rig.Dots(*ui))
      if (dot->ActiveSelf()) shown.push_back(engine::RectOf(*dot)->AnchoredPosition().x);
    ASSERT_EQ(shown.size(), xs.size()) << "wayNum " << wayNum;
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(shown[i], xs[i]) << "wayNum " << wayNum << " dot " << i;
  }
}

// Each side wears its own emblem shape on the label and its colour on the plate's edge; the neutral
// side has no emblem at all.
TEST(HouseUI, SideGivesTheEmblemShapeAndTheEdgeColour) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  ASSERT_TRUE(ui->Emblem && ui->Edge);
  std::vector<const engine::Sprite*> seen;
  for (game::PlayersColors side : {game::PlayersColors::Blue, game::PlayersColors::Green, game::PlayersColors::Red,
                                   game::PlayersColors::Yellow}) {
    const engine::Color colour(0.1f * static_cast<float>(side), 0.5f, 0.9f, 0.3f);
    ui->SetSide(side, colour);
    EXPECT_TRUE(ui->Emblem->GetSceneObject().ActiveSelf()) << static_cast<int>(side);
    const engine::Sprite* sprite = ui->Emblem->GetSprite().get();
    ASSERT_TRUE(sprite) << static_cast<int>(side);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), sprite), 0) << "side " << static_cast<int>(side) << " shares an emblem";
    seen.push_back(sprite);
    EXPECT_EQ(ui->Edge->GetColor(), engine::Color(colour.x, colour.y, colour.z, 1));
  }
  ui->SetSide(game::PlayersColors::Gray, engine::Color(0.7f, 0.7f, 0.7f, 1));
  EXPECT_FALSE(ui->Emblem->GetSceneObject().ActiveSelf());
  EXPECT_EQ(ui->Edge->GetColor(), engine::Color(0.7f, 0.7f, 0.7f, 1));
}

// The plate is full for a building that counts for the win and hollow for one that does not, keeping
// its colour; the change goes both ways.
TEST(HouseUI, CountsForWinFillsThePlateAndNotCountingHollowsIt) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  ASSERT_TRUE(ui->Back);
  const engine::Color before = ui->Back->GetColor();
  for (const bool counts : {false, true, false}) {
    ui->SetCountsForWin(counts);
    const engine::Color c = ui->Back->GetColor();
    EXPECT_FLOAT_EQ(c.w, counts ? 1.0f : HouseUI::kNotCountedBackAlpha) << counts;
    EXPECT_EQ(engine::Vec3(c), engine::Vec3(before)) << counts;
  }
}

// Used dots are half transparent and hollow, free ones opaque and filled: they differ in shape too.
TEST(HouseUI, UsedWayNumDimsAndHollowsTheLastDotsKeepingColourAndReachesHiddenDots) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  ASSERT_TRUE(ui->freeDotSprite && ui->usedDotSprite);
  ASSERT_NE(ui->freeDotSprite, ui->usedDotSprite);
  for (engine::SceneObject* d : rig.Dots(*ui)) d->GetComponent<engine::Image>()->SetColor({0.2f, 0.4f, 0.6f, 1});
  ui->SetWayNum(0);  // all hidden: alphas are still set
  struct Case {
    int used;
    std::vector<float> alpha;
  };
  for (const Case& c : std::vector<Case>{{1, {1, 1, 0.5f}}, {0, {1, 1, 1}}, {2, {1, 0.5f, 0.5f}}, {4, {0.5f, 0.5f, 0.5f}},
                                         {-1, {1, 1, 1}}}) {
    ui->SetUsedWayNum(c.used);
    const auto dots = rig.Dots(*ui);
    for (size_t i = 0; i < dots.size(); ++i) {
      const engine::Image& dot = *dots[i]->GetComponent<engine::Image>();
      const engine::Color col = dot.GetColor();
      EXPECT_FLOAT_EQ(col.w, c.alpha[i]) << "used " << c.used << " dot " << i;
      EXPECT_EQ(dot.GetSprite(), c.alpha[i] < 1 ? ui->usedDotSprite : ui->freeDotSprite) << "used " << c.used << " dot " << i;
      EXPECT_FLOAT_EQ(col.x, 0.2f);
      EXPECT_FLOAT_EQ(col.y, 0.4f);
      EXPECT_FLOAT_EQ(col.z, 0.6f);
    }
  }
}

TEST(HouseUI, InitChoosesTheIcon) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  engine::Image& icon = *ui->Iron.Get();
  ui->Init(game::HouseUIType::Default);
  EXPECT_FALSE(icon.GetSceneObject().ActiveSelf());
  ui->Init(game::HouseUIType::Sword);
  EXPECT_TRUE(icon.GetSceneObject().ActiveSelf());
  EXPECT_EQ(icon.GetSprite(), ui->swordSprite);
  ui->Init(game::HouseUIType::Shield);
  EXPECT_TRUE(icon.GetSceneObject().ActiveSelf());
  EXPECT_EQ(icon.GetSprite(), ui->shieldSprite);
}

TEST(HouseUI, LevelTextPopsUpAndBack) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  ui->SetLevelText("Max");
  EXPECT_EQ(ui->txtLevel->GetText(), "Max");
  rig.Run(0.25f);
  EXPECT_NEAR(rig.Scale(*ui), 1.3f, 1e-4f);
  rig.Run(0.1f);
  EXPECT_GT(rig.Scale(*ui), 1.0f);
  EXPECT_LT(rig.Scale(*ui), 1.3f);
  rig.Run(0.2f);
  EXPECT_FLOAT_EQ(rig.Scale(*ui), 1.0f);
  EXPECT_EQ(rig.scene.GetSystem<engine::TweenRunner>()->CountOf(ui->txtLevel->GetTransform()), 0);
}

// A second pop stops the first where it stands and is the only one to bring the caption back to 1.
TEST(HouseUI, SecondPopStartsFromTheCurrentScaleAndEndsAtOne) {
  for (float secondAt : {0.1f, 0.35f}) {  // while growing; while shrinking back
    LabelRig rig;
    HouseUI* ui = rig.wind->AddHouseUI();
    ui->SetLevelText("2");
    rig.Run(secondAt);
    const float before = rig.Scale(*ui);
    ASSERT_GT(before, 1.0f);
    ASSERT_LT(before, 1.3f);
    ui->SetLevelText("3");
    EXPECT_FLOAT_EQ(rig.Scale(*ui), before) << "stopped where it stands, not completed or reset";
    EXPECT_EQ(rig.scene.GetSystem<engine::TweenRunner>()->CountOf(ui->txtLevel->GetTransform()), 1);
    float peak = 0;
    for (int i = 0; i < 15; ++i) {
      rig.Run(1.0f / 60.0f);
      peak = std::max(peak, rig.Scale(*ui));
    }
    EXPECT_NEAR(rig.Scale(*ui), 1.3f, 1e-4f) << "the new pop reaches its top 0.25 s after the call";
    EXPECT_LE(peak, 1.3f + 1e-4f);
    rig.Run(0.25f);
    EXPECT_FLOAT_EQ(rig.Scale(*ui), 1.0f);
    rig.Run(0.5f);
    EXPECT_FLOAT_EQ(rig.Scale(*ui), 1.0f) << "no return of the first pop left over";
  }
}

// The plate pops with its caption, scale for scale at every frame of two overlapping pops, so the
// caption fitted inside it at rest stays inside it at the top of a pop.
TEST(HouseUI, ThePlatePopsWithItsCaption) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  ASSERT_TRUE(ui->Plate && ui->txtLevel);
  const auto plateScale = [&] { return ui->Plate->LocalScale(); };
  ui->SetLevelText("Max");
  float peak = 0;
  for (int frame = 0; frame < 60; ++frame) {
    if (frame == 20) ui->SetLevelText("Max");  // a second refresh while the first pop shrinks back
    rig.Run(1.0f / 60.0f);
    const float s = rig.Scale(*ui);
    peak = std::max(peak, s);
    EXPECT_EQ(plateScale(), engine::Vec3(s)) << "frame " << frame;
  }
  EXPECT_NEAR(peak, HouseUI::kPopScale, 1e-4f);
  EXPECT_EQ(plateScale(), engine::Vec3(1));
}

// Pinhole projection worked out by hand: fov 60, point (1, 2, 10) seen from the origin looking along +z.
TEST(HouseUI, FollowPosPlacesTheLabelAtTheCameraScreenPoint) {
  struct Case {
    int width, height;
    engine::Vec2 expected;
  };
  // The last screen scales the canvas by 2/3: the label still lands on the screen point.
  for (const Case& c : std::vector<Case>{{1080, 1920, {706.28f, 1292.55f}}, {1080, 2400, {747.85f, 1615.69f}},
                                         {720, 1280, {470.85f, 861.70f}}}) {
    LabelRig rig(c.width, c.height);
    engine::SceneObject* cam = rig.Spawn(R"({"name":"Main Camera","components":[{"type":"Camera","isMain":true}]})");
    HouseUI* ui = rig.wind->AddHouseUI();
    ui->FollowPos({1, 2, 10});
    engine::Vec3 p = ui->GetTransform().Position();
    EXPECT_NEAR(p.x, c.expected.x, 0.05f) << c.height;
    EXPECT_NEAR(p.y, c.expected.y, 0.05f) << c.height;
    EXPECT_NEAR(p.z, 10.0f, 1e-3f);
    rig.Run(1.0f / 60.0f);  // the canvas layout takes the moved label over instead of snapping it back
    p = ui->GetTransform().Position();
    EXPECT_NEAR(p.x, c.expected.x, 0.05f);
    EXPECT_NEAR(p.y, c.expected.y, 0.05f);
    // It does not follow the camera by itself.
    cam->GetTransform().SetPosition({3, 0, 0});
    rig.Run(1.0f / 60.0f);
    EXPECT_NEAR(ui->GetTransform().Position().x, c.expected.x, 0.05f);

    // A tilted camera: a point straight ahead lands in the middle of the screen.
    cam->GetTransform().SetPosition({0, 10, -10});
    cam->GetTransform().SetEulerAngles({45, 0, 0});
    ui->FollowPos({0, 0, 0});
    p = ui->GetTransform().Position();
    EXPECT_NEAR(p.x, c.width / 2.0f, 0.05f);
    EXPECT_NEAR(p.y, c.height / 2.0f, 0.05f);
    EXPECT_NEAR(p.z, 10.0f * std::sqrt(2.0f), 1e-3f);
  }
}

TEST(HouseUI, FollowPosWithoutMainCameraLogsOnceAndLeavesTheLabel) {
  LabelRig rig;
  HouseUI* ui = rig.wind->AddHouseUI();
  const engine::Vec3 before = ui->GetTransform().Position();
  engine::LogCapture log;
  ui->FollowPos({1, 2, 10});
  ui->FollowPos({1, 2, 10});
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("main camera"));
  EXPECT_EQ(ui->GetTransform().Position(), before);
}

}  // namespace
