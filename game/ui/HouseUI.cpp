#include "game/ui/HouseUI.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenRunner.h"

namespace game {

void HouseUI::Init(HouseUIType type) {
  engine::Image* icon = Iron.Get();
  if (!icon) return;
  switch (type) {
    case HouseUIType::Default:
      icon->GetSceneObject().SetActive(false);
      return;
    case HouseUIType::Shield:
      icon->SetSprite(shieldSprite);
      break;
    case HouseUIType::Sword:
      icon->SetSprite(swordSprite);
      break;
  }
  icon->GetSceneObject().SetActive(true);
}

void HouseUI::SetLevelText(const std::string& level) {
  engine::Text* caption = txtLevel.Get();
  if (!caption) return;
  caption->SetText(level);
  engine::Transform& tf = caption->GetTransform();
  auto* tweens = GetScene().GetSystem<engine::TweenRunner>();
  if (!tweens) {
    tf.SetLocalScale(engine::Vec3(1));  // nothing to animate with: the caption simply stays at rest
    return;
  }
  // Stopped where it stands, so a second pop grows from the current scale and the first pop's
  // return to 1 is never scheduled.
  tweens->StopAll(tf);
  const engine::Ref<engine::Transform> target(&tf);
  engine::TweenOptions grow;
  grow.onComplete = [tweens, target] {
    if (engine::Transform* t = target.Get()) tweens->Scale(*t, engine::Vec3(1), kPopHalfSeconds);
  };
  tweens->Scale(tf, engine::Vec3(kPopScale), kPopHalfSeconds, std::move(grow));
}

void HouseUI::SetWayNum(int wayNum) {
  engine::Transform* dots = WayDots.Get();
  if (!dots) return;
  const auto& children = dots->Children();
  int j = 0;
  for (auto it = children.rbegin(); it != children.rend(); ++it, ++j) (*it)->GetSceneObject().SetActive(j < wayNum);
}

void HouseUI::SetUsedWayNum(int usedWayNum) {
  engine::Transform* dots = WayDots.Get();
  if (!dots) return;
  const auto& children = dots->Children();
  int j = 0;
  for (auto it = children.rbegin(); it != children.rend(); ++it, ++j) {
    auto* image = (*it)->GetSceneObject().GetComponent<engine::Image>();
    if (!image) continue;
    engine::Color c = image->GetColor();
    c.w = j < usedWayNum ? kUsedDotAlpha : 1.0f;
    image->SetColor(c);
  }
}

void HouseUI::FollowPos(const engine::Vec3& worldPos) {
  const engine::Camera* camera = engine::Camera::Main(GetScene());
  if (!camera) {
    if (!noCameraReported) engine::Log::Error("HouseUI.FollowPos: no main camera; the label stays where it is");
    noCameraReported = true;
    return;
  }
  // The overlay canvas makes world positions of widgets screen pixels.
  GetTransform().SetPosition(camera->WorldToScreenPoint(worldPos));
}

}  // namespace game
