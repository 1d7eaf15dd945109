/*
 * Creates the buildings' labels from one template and remembers which label belongs to which
 * building. InitWind has to load the template before a label can be made; ShowLabel then makes one
 * and records the pair, and the refresh methods find it again through LabelOf. A refresh for a
 * building without a label does nothing. ClearHouseUI empties both the list and the content root.
 */
#include "game/ui/DynamicWind.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "game/ui/HouseUI.h"

namespace game {

void DynamicWind::InitWind() {
  houseUITemplate = resSvc()->LoadTemplate(PathDefine::HouseUI, true);
}

HouseUI* DynamicWind::AddHouseUI() {
  engine::Transform* content = ContentTF.Get();
  if (!houseUITemplate || !content) {
    engine::Log::Error(std::string("DynamicWind.AddHouseUI: ") +
                       (!houseUITemplate ? std::string("no label template from ") + PathDefine::HouseUI
                                         : std::string("no ContentTF")) +
                       "; no label created");
    return nullptr;
  }
  engine::InstantiateParams params;
  params.parent = content;
  engine::SceneObject* label = houseUITemplate->Instantiate(GetScene(), params);
  auto* ui = label ? label->GetComponent<HouseUI>() : nullptr;
  if (label && !ui) {
    engine::Log::Error(houseUITemplate->Path() + ": root has no HouseUI component");
    // Without its HouseUI the instance could not be updated through this window, so it is removed
    // instead of staying under the content root.
    GetScene().Destroy(label);
  }
  return ui;
}

void DynamicWind::ClearHouseUI() {
  engine::Transform* content = ContentTF.Get();
  if (!content) return;
  // The pairs go first: the objects live on until the end of the frame, but LabelOf already
  // answers null for them.
  labels.clear();
  for (engine::Transform* child : content->Children()) GetScene().Destroy(&child->GetSceneObject());
}

// Sets only what depends on the building's kind, the icon and the plate's filling; caption, dots,
// side and place come with RefreshLabel.
void DynamicWind::ShowLabel(Building& building) {
  HouseUI* ui = AddHouseUI();
  if (!ui) return;
  const BuildingConfig* config = building.GetBuildingConfig();
  ui->Init(config ? config->houseUIType : HouseUIType::Default);
  ui->SetCountsForWin(!building.IsCanBeIgnoreToWin());
  labels.push_back({&building, ui});
}

HouseUI* DynamicWind::LabelOf(const Building& building) const {
  for (const Label& label : labels)
    if (label.building.Get() == &building) return label.ui.Get();
  return nullptr;
}

void DynamicWind::RefreshLabel(const Building& building) {
  HouseUI* label = LabelOf(building);
  if (!label) return;  // before play starts, or after the labels were cleared
  label->SetLevelText(building.LevelText());
  label->SetWayNum(building.GetWayNum());
  label->SetUsedWayNum(static_cast<int>(building.GetWayMap().size()));
  if (const PlayerMaterialsData* side = building.PlayerMaterialsData())
    label->SetSide(side->color, engine::Color(side->wayColor));
  label->FollowPos(building.LabelPos());
}

void DynamicWind::RefreshLabelWays(const Building& building) {
  // Touches the dots alone, because a full refresh would set the caption again and so restart its
  // pop.
  if (HouseUI* label = LabelOf(building)) label->SetUsedWayNum(static_cast<int>(building.GetWayMap().size()));
}

void DynamicWind::Reflect(engine::FieldList<DynamicWind>& f) { f.Inherit<WindowBase>().Add("houseUITemplate", &DynamicWind::houseUITemplate); }

}  // namespace game
