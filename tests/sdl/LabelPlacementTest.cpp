// Every shipped level in the drawn window, on a 9:16 and a 9:20 phone and a 3:4 tablet held upright and on
// a 16:9 screen held sideways, at 10 s and 60 s of play: every building is wholly on the screen, no building
// label covers another building or another label, and each label sits within its own building's height.
// The frames looked at are kept as pictures beside the test results (screens/shapes), so what the test
// judged can be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenShapes.h"
#include "WindowedGame.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/shell/PathDefine.h"
#include "game/ui/HouseUI.h"

namespace {

using testutil::WindowedGame;
namespace fs = std::filesystem;
using engine::Vec2;
using testutil::Box;
using testutil::Drawn;
using testutil::DrawnBuilding;
using testutil::Polygon;

// The shown pictures of a label (plate, icon, emblem, dots), each a screen box, at rest: a plate in
// the middle of its half-second pop is judged at the size it returns to.
std::vector<Box> LabelBoxes(const game::HouseUI& label) {
  std::vector<Box> boxes;
  const engine::Transform* plate = label.Plate.Get();
  for (const auto* image : label.GetSceneObject().GetComponentsInChildren<engine::Image>()) {
    if (image->GetColor().w <= 0) continue;
    Box b = testutil::BoxOf(image->GetSceneObject());
    if (plate && image->GetTransform().Parent() == plate && plate->LocalScale().x > 0) {
      const float k = 1 / plate->LocalScale().x;
      const Vec2 mid((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2), half((b.x1 - b.x0) * k / 2, (b.y1 - b.y0) * k / 2);
      b = Box{mid.x - half.x, mid.y - half.y, mid.x + half.x, mid.y + half.y};
    }
    boxes.push_back(b);
  }
  return boxes;
}

Box Around(const std::vector<Box>& boxes) {
  Box all;
  for (const Box& b : boxes) all.Add({b.x0, b.y0}), all.Add({b.x1, b.y1});
  return all;
}

struct Shape {
  const char* name;
  int width, height;
};
// Phones held upright, a tablet held upright and a screen held sideways.
constexpr Shape kShapes[] = {{"9x16", 540, 960}, {"9x20", 432, 960}, {"3x4", 720, 960}, {"16x9", 960, 540}};

// One fault per label and rule, naming the level, the shape, the time and the buildings.
std::vector<std::string> LabelFaults(WindowedGame& game, const std::string& where) {
  std::vector<std::string> faults;
  struct Entry {
    const game::Building* building;
    Drawn drawn;
    std::vector<Box> label;
  };
  std::vector<Entry> entries;
  for (const auto& ref : game.Level().buildings()) {
    const game::Building* b = ref.Get();
    const game::HouseUI* label = b ? game.Label(*b) : nullptr;
    if (!label) continue;
    entries.push_back({b, DrawnBuilding(game, *b), LabelBoxes(*label)});
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const std::string who = where + " building " + std::to_string(i);
    const Box& body = e.drawn.box;
    if (body.Empty() || body.x0 < 0 || body.y0 < 0 || body.x1 > static_cast<float>(game.platform.ScreenWidth()) ||
        body.y1 > static_cast<float>(game.platform.ScreenHeight()))
      faults.push_back(who + " " + body.Str() + ": not wholly on the screen");
    const Box label = Around(e.label);
    if (label.Empty()) {
      faults.push_back(who + ": its label shows nothing");
      continue;
    }
    if (label.y0 < e.drawn.box.y0 || label.y1 > e.drawn.box.y1)
      faults.push_back(who + ": label " + label.Str() + " leaves the building's height " + e.drawn.box.Str());
    for (size_t j = 0; j < entries.size(); ++j) {
      if (j == i) continue;
      const Entry& o = entries[j];
      bool coversBuilding = false, coversLabel = false;
      for (const Box& part : e.label) {
        for (const Polygon& p : o.drawn.parts) coversBuilding = coversBuilding || Overlaps(part, p);
        if (j > i)
          for (const Box& other : o.label) coversLabel = coversLabel || part.Overlaps(other);
      }
      if (coversBuilding)
        faults.push_back(who + " " + e.drawn.box.Str() + ": label " + label.Str() + " covers building " + std::to_string(j) + " " + o.drawn.box.Str());
      if (coversLabel) faults.push_back(who + ": label covers the label of building " + std::to_string(j));
    }
  }
  return faults;
}

// Labels stay clear of their neighbours on every level and screen shape, at 10 s and at 60 s.
class LabelPlacement : public testing::TestWithParam<Shape> {};

TEST_P(LabelPlacement, NoLabelCoversAnotherBuildingOrLabel) {
  const Shape shape = GetParam();
  const fs::path dir = fs::path("screens") / "shapes";
  fs::create_directories(dir);
  for (int level = 1; level <= game::Constant::MaxLevel; ++level) {
    WindowedGame game({.width = shape.width, .height = shape.height}, std::string("Shapes") + shape.name, true,
                      WindowedGame::SaveAt(level));
    ASSERT_TRUE(game.Booted()) << game.Error();
    game.PressStart();
    game.PlayAndLook({10, 60}, [&](int at) {
      const std::string name = std::string("level") + std::to_string(level) + "_" + shape.name + "_" + std::to_string(at) + "s";
      EXPECT_TRUE(engine::WritePng(game.Frame(), (dir / (name + ".png")).string())) << name;
      for (const std::string& fault : LabelFaults(game, name)) ADD_FAILURE() << fault;
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LabelPlacement, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& p) { return std::string("s") + p.param.name; });

// The side's emblem and the role icon on a 412-pixel-wide phone (the browser test's screen) are at
// least 14 pixels on each side, large enough to tell the shapes apart.
TEST(LabelPlacement, EmblemsReadOnANarrowPhone) {
  constexpr float kSmallest = 14;
  WindowedGame game({.width = 412, .height = 915}, "Emblems", true, R"({"CurrentLevelNum":4,"Coin":0})");
  ASSERT_TRUE(game.Booted()) << game.Error();
  game.PressStart();
  int seen = 0;
  for (const auto& ref : game.Level().buildings()) {
    const game::HouseUI* label = ref.Get() ? game.Label(*ref) : nullptr;
    ASSERT_TRUE(label);
    for (const engine::Image* mark : {label->Emblem.Get(), label->Iron.Get()}) {
      if (!mark || !mark->GetSceneObject().ActiveInHierarchy()) continue;
      const Box b = testutil::BoxOf(mark->GetSceneObject());
      EXPECT_GE(b.x1 - b.x0, kSmallest) << mark->GetSceneObject().Name();
      EXPECT_GE(b.y1 - b.y0, kSmallest) << mark->GetSceneObject().Name();
      ++seen;
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
