#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class BoxCollider;
class Collider;
class LineRenderer;
class Material;
class Transform;
}  // namespace engine

namespace game {

class Building;
class PlayerController;

// The path between two buildings: a normal line laid by the start building's owner and, while a second
// owner contests it, an opposite line laid from the end building; both then end at the midpoint. The
// human player's way follows the pointer while it is drawn and connects on release.
class WayStandard : public engine::Component {
 public:
  static void Reflect(engine::FieldList<WayStandard>&) {}

  Building* StartBuilding() const;
  Building* EndBuilding() const;
  bool IsBlock() const { return isBlock; }
  PlayerController* NormalLineOwner() const;
  PlayerController* OppositeLineOwner() const;
  // While drawing: the building under the pointer that the way may connect to.
  Building* LastBuilding() const;
  engine::LineRenderer* NormalLine() const;
  engine::LineRenderer* OppositeLine() const;
  engine::BoxCollider* NormalCollider() const;
  engine::BoxCollider* OppositeCollider() const;
  // The line strips' own material instances; null before Init.
  engine::Material* NormalMat() const;
  engine::Material* OppositeMat() const;

  // False when Init found the template without its lines or their relays; the building drops such a way.
  bool IsUsable() const { return usable; }
  void Init(const engine::Color& color, Building& building);
  void SetNormalStartPos(const engine::Vec3& position);
  void SetNormalEndPos(const engine::Vec3& position);
  void SetOppositeStartPos(const engine::Vec3& position);
  void SetOppositeEndPos(const engine::Vec3& position);
  // Connects a way laid at once; the normal line already ends at building's way point.
  void SetEndBuilding(Building& building);
  // The missing line, laid by building (at one end of the way) for an owner other than the existing line's.
  void AddLine(const engine::Color& color, Building& building);
  // Takes away the line of ownBuilding's side; the way goes when it was its last line.
  void Destroy(Building& ownBuilding);
  void Break(Building& building) { Destroy(building); }
  // The eraser's cut: every line of the human player.
  void BreakPlayer();

  void Update() override;

 private:
  void SetEndPos(engine::LineRenderer& line, engine::BoxCollider& box, const engine::Vec3& end, bool opposite);
  void MoveWay();
  void CheckObstacle();
  void SetBlock(bool blocked);
  void SetEndBuilding();
  void OnTriggerEnterNormalLine(engine::Collider& other);
  void OnTriggerEnterOppositeLine(engine::Collider& other);
  void ReportLineContact(engine::Collider& other);
  static bool IsHuman(const PlayerController* controller);

  engine::Ref<engine::Transform> PathNormal;
  engine::Ref<engine::Transform> PathOpposite;
  bool usable = false;
  engine::Ref<engine::LineRenderer> normalLine;
  engine::Ref<engine::LineRenderer> oppositeLine;
  engine::Ref<engine::BoxCollider> normalCollider;
  engine::Ref<engine::BoxCollider> oppositeCollider;
  engine::Ref<Building> startBuilding;
  engine::Ref<Building> endBuilding;
  engine::Ref<PlayerController> normalLineOwner;
  engine::Ref<PlayerController> oppositeLineOwner;
  engine::Color normalColor{1, 1, 1, 1};
  engine::Ref<Building> lastBuilding;
  bool isBlock = false;
};

}  // namespace game
