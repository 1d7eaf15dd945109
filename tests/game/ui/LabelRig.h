#pragma once
// The overlay window as the start scene has it, under a canvas on a screen of the given size, with the
// shipped label template loaded.
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/OverlayRig.h"

namespace overlaytest {

// The overlay window as the start scene has it: a full-screen window under a canvas, labels under Content.
constexpr const char* kOverlay = R"({"name":"UIRoot","components":[{"type":"Canvas"}],"children":[
  {"name":"DynamicWind","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
                                      {"type":"DynamicWind","ContentTF":"Content"}],
   "children":[{"name":"Content","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}]}]}]})";

struct LabelRig : OverlayRig {
  game::DynamicWind* wind = nullptr;
  explicit LabelRig(int w = 1080, int h = 1920) : OverlayRig(w, h) {
    engine::SceneObject* root = Spawn(kOverlay);
    wind = root->GetTransform().Find("DynamicWind")->GetSceneObject().GetComponent<game::DynamicWind>();
    wind->InitWind();
  }
  engine::Transform& Content() { return *wind->ContentTF.Get(); }
  std::vector<engine::SceneObject*> Dots(game::HouseUI& ui) {
    std::vector<engine::SceneObject*> dots;
    for (engine::Transform* t : ui.WayDots->Children()) dots.push_back(&t->GetSceneObject());
    return dots;
  }
  float Scale(game::HouseUI& ui) { return ui.txtLevel->GetTransform().LocalScale().x; }
};

}  // namespace overlaytest
