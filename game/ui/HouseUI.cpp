/*
 * Draws one building's label: icon, caption, way dots, side colours and screen place. Each setter
 * changes its own part and skips a widget that is not assigned. The two dot setters both count
 * from the last child, so the used dots fall among the shown ones as long as no more ways are used
 * than shown. A new caption starts a two-step scale tween, run by the scene's TweenRunner, that
 * moves caption and plate together.
 */
#include "game/ui/HouseUI.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFields.h"

namespace game {

void HouseUI::Init(HouseUIType type) {
  engine::Image* icon = Iron.Get();
  if (!icon) return;
  switch (type) {
    case HouseUIType::Default:
      icon->GetSceneObject().SetActive(false);
      // Returns rather than breaks, since the line after the switch would switch the icon on
      // again.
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
    // Nothing to animate with: the caption simply stays at rest.
    tf.SetLocalScale(engine::Vec3(1));
    if (engine::Transform* plate = Plate.Get()) plate->SetLocalScale(engine::Vec3(1));
    return;
  }
  // Stopped where it stands, so a second pop grows from the current scale and the first pop's
  // return to 1 is never scheduled.
  tweens->StopAll(tf);
  // The pop takes two tweens of 0.25 seconds: from the current scale to 1.3, then back to 1, half
  // a second in all. The Ref is checked before the second step because the label may be gone when
  // the first one ends.
  PopTo(kPopScale, [this, label = engine::Ref<HouseUI>(this)] {
    if (label.Get()) PopTo(1);
  });
}

void HouseUI::PopTo(float scale, std::function<void()> onComplete) {
  engine::Text* caption = txtLevel.Get();
  auto* tweens = GetScene().GetSystem<engine::TweenRunner>();
  // Leaves without running onComplete, so a chain of steps ends here.
  if (!caption || !tweens) return;
  // One tween for both, so the plate never lags the caption by a frame.
  engine::Transform& tf = caption->GetTransform();
  // The tween is registered on the caption's transform and starts from its x scale, so stopping
  // the caption's tweens halts the plate as well. The setter checks both Refs on each step, as
  // either object may be destroyed meanwhile.
  tweens->Float(
      tf, [&tf] { return tf.LocalScale().x; },
      [caption = engine::Ref<engine::Transform>(&tf), plate = Plate](float s) {
        if (engine::Transform* t = caption.Get()) t->SetLocalScale(engine::Vec3(s));
        if (engine::Transform* p = plate.Get()) p->SetLocalScale(engine::Vec3(s));
      },
      scale, kPopHalfSeconds, engine::TweenOptions{.onComplete = std::move(onComplete)});
}

void HouseUI::SetWayNum(int wayNum) {
  engine::Transform* dots = WayDots.Get();
  if (!dots) return;
  const auto& children = dots->Children();
  int j = 0;
  // Counts from the end: with 5 dots and wayNum 2, children 4 and 3 are shown and 0 to 2 hidden. A
  // negative number hides them all.
  for (auto it = children.rbegin(); it != children.rend(); ++it, ++j) (*it)->GetSceneObject().SetActive(j < wayNum);
  // Clamped to the dots that exist; a wayNum beyond them would otherwise push the row off centre.
  const int shown = std::clamp(wayNum, 0, static_cast<int>(children.size()));
  int k = 0;
  for (engine::Transform* dot : children) {
    auto* rect = engine::RectOf(dot->GetSceneObject());
    if (!rect || !dot->GetSceneObject().ActiveSelf()) continue;
    // Spreads the shown dots evenly around x = 0 and keeps their height. At a spacing of 48, three
    // dots stand at -48, 0 and 48, and two at -24 and 24. Because k advances only for dots that
    // are placed, hidden ones leave no gap.
    rect->SetAnchoredPosition(engine::Vec2((static_cast<float>(k++) - 0.5f * static_cast<float>(shown - 1)) * dotSpacing,
                                           rect->AnchoredPosition().y));
  }
}

void HouseUI::SetUsedWayNum(int usedWayNum) {
  engine::Transform* dots = WayDots.Get();
  if (!dots) return;
  const auto& children = dots->Children();
  int j = 0;
  for (auto it = children.rbegin(); it != children.rend(); ++it, ++j) {
    auto* image = (*it)->GetSceneObject().GetComponent<engine::Image>();
    if (!image) continue;
    const bool used = j < usedWayNum;
    engine::Color c = image->GetColor();
    // Only the alpha changes, so a dot keeps its tint when it switches between free and used.
    c.w = used ? kUsedDotAlpha : 1.0f;
    image->SetColor(c);
    if (const auto& picture = used ? usedDotSprite : freeDotSprite) image->SetSprite(picture);
  }
}

void HouseUI::SetSide(PlayersColors side, const engine::Color& colour) {
  if (engine::Image* edge = Edge.Get()) edge->SetColor(engine::Color(colour.x, colour.y, colour.z, 1));
  engine::Image* emblem = Emblem.Get();
  if (!emblem) return;
  const auto index = static_cast<size_t>(side);
  // The range check comes first, so a side beyond the list counts as having no emblem instead of
  // reading past its end.
  const bool has = index < sideEmblems.size() && sideEmblems[index];
  if (has) {
    emblem->SetSprite(sideEmblems[index]);
    emblem->SetColor(engine::Color(colour.x, colour.y, colour.z, 1));
  }
  emblem->GetSceneObject().SetActive(has);
}

void HouseUI::SetCountsForWin(bool counts) {
  engine::Image* back = Back.Get();
  if (!back) return;
  engine::Color c = back->GetColor();
  c.w = counts ? 1.0f : kNotCountedBackAlpha;
  back->SetColor(c);
}

void HouseUI::FollowPos(const engine::Vec3& worldPos) {
  const engine::Camera* camera = engine::Camera::Main(GetScene());
  if (!camera) {
    // Logged once per label, as the flag is never cleared here; repeated calls without a camera
    // stay quiet.
    if (!noCameraReported) engine::Log::Error("HouseUI.FollowPos: no main camera; the label stays where it is");
    noCameraReported = true;
    return;
  }
  // The overlay canvas makes world positions of widgets screen pixels.
  GetTransform().SetPosition(camera->WorldToScreenPoint(worldPos));
}

void HouseUI::Reflect(engine::FieldList<HouseUI>& f) {
  f.Add("shieldSprite", &HouseUI::shieldSprite)
      .Add("swordSprite", &HouseUI::swordSprite)
      .Add("Iron", &HouseUI::Iron)
      .Add("txtLevel", &HouseUI::txtLevel)
      .Add("WayDots", &HouseUI::WayDots)
      .Add("dotSpacing", &HouseUI::dotSpacing)
      .Add("freeDotSprite", &HouseUI::freeDotSprite)
      .Add("usedDotSprite", &HouseUI::usedDotSprite)
      .Add("sideEmblems", &HouseUI::sideEmblems)
      .Add("Emblem", &HouseUI::Emblem)
      .Add("Edge", &HouseUI::Edge)
      .Add("Plate", &HouseUI::Plate)
      .Add("Back", &HouseUI::Back);
}

}  // namespace game
