#include "game/ui/LevelWind.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenRunner.h"

namespace game {

void LevelWind::SetProgress(const std::vector<float>& pros, bool doShow) {
  engine::RectTransform* track = ProgressTF.Get();
  if (!track) return;
  const engine::Vec2 size = track->Rect().size;
  engine::TweenRunner* tweens = GetScene().GetSystem<engine::TweenRunner>();
  engine::Transform& trackTf = track->GetTransform();
  for (size_t i = 0; i < pros.size(); ++i) {
    if (i >= trackTf.ChildCount()) {
      engine::Log::Error("LevelWind '" + GetSceneObject().Name() + "': ProgressTF has no bar " + std::to_string(i));
      return;
    }
    auto* bar = trackTf.Children()[i]->GetSceneObject().GetComponent<engine::RectTransform>();
    if (!bar) continue;
    if (tweens) tweens->StopAll(*bar);
    const float width = size.x * pros[i];
    if (doShow && tweens) {
      // The tween drives sizeDelta, so the target is the size the bar needs for that width and height.
      engine::RectTransform& b = *bar;
      const engine::Vec2 anchored = b.ParentRect().size * (b.AnchorMax() - b.AnchorMin());
      tweens->SizeDelta(b, engine::Vec2(width, size.y) - anchored, 0.5f);
    } else {
      bar->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    }
  }
}

}  // namespace game
