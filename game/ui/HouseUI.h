#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "game/config/GameTypes.h"

namespace game {

// A building's label on the overlay window: level caption with a pop, role icon, and a row of way dots.
// It moves only when FollowPos is called.
class HouseUI : public engine::Component {
 public:
  static void Reflect(engine::FieldList<HouseUI>& f);

  static constexpr float kPopScale = 1.3f;
  static constexpr float kPopHalfSeconds = 0.25f;
  static constexpr float kUsedDotAlpha = 0.5f;

  std::shared_ptr<const engine::Sprite> shieldSprite;
  std::shared_ptr<const engine::Sprite> swordSprite;
  engine::Ref<engine::Image> Iron;
  engine::Ref<engine::Text> txtLevel;
  engine::Ref<engine::Transform> WayDots;
  // Centre-to-centre distance of the shown dots, which are laid out centred under the caption.
  float dotSpacing = 48;
  // The dot of a free way and of a laid one, so the two differ in shape as well as in transparency
  // (none: the dot keeps the picture it has).
  std::shared_ptr<const engine::Sprite> freeDotSprite;
  std::shared_ptr<const engine::Sprite> usedDotSprite;
  // The side's emblem by PlayersColors (a missing or empty entry: no emblem, as for the neutral side),
  // so sides differ in shape as well as in colour; the plate's edge takes the side's colour.
  std::vector<std::shared_ptr<const engine::Sprite>> sideEmblems;
  engine::Ref<engine::Image> Emblem;
  engine::Ref<engine::Image> Edge;
  // The plate behind the caption. It pops with the caption, scale for scale, and the caption is fitted
  // inside it at rest, so no caption leaves its plate at any point of a pop.
  engine::Ref<engine::Transform> Plate;
  // The plate's filling: a building that does not count for the win shows a hollow plate (its edge
  // and caption only), so it reads apart from those that must be taken.
  engine::Ref<engine::Image> Back;
  static constexpr float kNotCountedBackAlpha = 0.25f;

  // Default hides the icon; Shield and Sword show it with their sprite.
  void Init(HouseUIType type);
  // Sets the caption and pops it (up to 1.3 and back) with its plate, restarting from the current scale.
  void SetLevelText(const std::string& level);
  // Shows the last wayNum dots, hides the others, and centres the shown ones.
  void SetWayNum(int wayNum);
  // The last usedWayNum dots become half transparent and take the used picture, the others opaque with
  // the free one (hidden dots too).
  void SetUsedWayNum(int usedWayNum);
  // Places the label at the main camera's screen point of a world position (z: distance from the camera).
  void FollowPos(const engine::Vec3& worldPos);
  // Marks the label with its building's side: the emblem of that colour and the plate's edge in it.
  void SetSide(PlayersColors side, const engine::Color& colour);
  // A full plate for a building that counts for the win, a hollow one for one that does not.
  void SetCountsForWin(bool counts);

 private:
  // Tweens the caption's scale, and the plate's with it, to scale; then runs onComplete.
  void PopTo(float scale, std::function<void()> onComplete = nullptr);

  bool noCameraReported = false;
};

}  // namespace game
