#pragma once
#include <memory>

#include "engine/assets/Template.h"
#include "game/ui/WindowBase.h"

namespace game {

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
  // Destroys every child of ContentTF (at the end of the frame).
  void ClearHouseUI();
};

}  // namespace game
