#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Ref.h"
#include "game/ui/WindowBase.h"

namespace game {

class Building;
class HouseUI;

// The always-open overlay window that holds the buildings' labels under its ContentTF.
class DynamicWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<DynamicWind>& f);

  // The label template.
  std::shared_ptr<const engine::Template> houseUITemplate;

  bool IsStartOpen() const override { return true; }
  // Loads the label template ("ResTemplates/ui/HouseUiView") through the resource service, cached.
  void InitWind() override;
  // A new label under ContentTF; the caller keeps it as a Ref. Null (logged) without a template or content root.
  HouseUI* AddHouseUI();
  // Destroys every child of ContentTF (at the end of the frame) and forgets the buildings' labels.
  void ClearHouseUI();

  // The buildings' labels, as the match announces them: a new one of the building's label type, what
  // it shows (level text, way slots and the ways held, side colours, place), or only the ways held.
  void ShowLabel(Building& building);
  void RefreshLabel(const Building& building);
  void RefreshLabelWays(const Building& building);
  // The building's label; null before it was shown or once the labels were cleared.
  HouseUI* LabelOf(const Building& building) const;

 private:
  struct Label {
    engine::Ref<Building> building;
    engine::Ref<HouseUI> ui;
  };
  std::vector<Label> labels;
};

}  // namespace game
