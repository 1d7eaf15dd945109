/*
 * Turns a horizontal scroll view into pages. Start counts the content's children and tabulates the
 * snap positions that the other methods index; until it has run, listNum is 0, so a drag end does
 * nothing and Show rejects every index. A drag end picks a page, tells the callbacks and glides,
 * while Show only glides. Children added or removed after Start do not change the page count.
 */
#include "game/ui/ScrollList.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"
#include "game/ui/ScrollViewEX.h"

namespace game {

void ScrollList::Start() {
  auto* view = GetSceneObject().GetComponent<ScrollViewEX>();
  scrollRect = view;
  if (!view) {
    engine::Log::Error("ScrollList on " + GetSceneObject().Name() + ": no ScrollViewEX on the same object; no paging");
    return;
  }
  engine::RectTransform* content = view->Content();
  listNum = content ? static_cast<int>(content->GetTransform().Children().size()) : 0;
  clampValues.clear();
  if (listNum == 1) {
    clampValues.push_back(0);  // one page: the only position is 0 (the step 1 / (2n - 2) would divide by zero)
  } else if (listNum >= 2) {
    // Pages lie 1 / (n - 1) apart and the table also holds the midpoints, hence half that step.
    // Three pages give a step of 0.25 and the values 0, 0.25, 0.5, 0.75, 1: pages at even indices,
    // midpoints at odd ones.
    const float step = 1.0f / static_cast<float>(2 * listNum - 2);
    for (int i = 0; i < 2 * listNum - 1; ++i) clampValues.push_back(static_cast<float>(i) * step);
  }
  // EndDrag is raised only for drags the view handled itself, so one passed on to an enclosing
  // view does not turn a page here.
  view->AddEndDrag(engine::Action::Bind(this, &ScrollList::OnScrollEndDrag));
}

void ScrollList::OnScrollEndDrag() {
  engine::ScrollRect* view = scrollRect.Get();
  if (!view || listNum <= 0) return;
  const float p = view->HorizontalNormalizedPosition();
  // The last page is the default, kept when the position lies beyond every midpoint. With three
  // pages, 0.6 is past 0.25 but not 0.75, so page 1 and target 0.5 are chosen. A position exactly
  // on a midpoint goes to the lower page, and one below 0 gives page 0.
  int page = listNum - 1;
  float target = listNum == 1 ? 0.0f : 1.0f;
  for (int k = 0; k + 1 < listNum; ++k) {
    if (p <= clampValues[2 * k + 1]) {
      page = k;
      target = clampValues[2 * k];
      break;
    }
  }
  const auto snapshot = ShowCB;  // a callback may add or remove others
  // Callbacks hear the page before the glide starts, even if it is the page already shown. One
  // removed by another during this round is still called, because the copy keeps it.
  for (const auto& entry : snapshot) entry.second(page);
  GlideTo(target);
}

// Real keys start at 1 and are not reused, so 0 tells the caller that an empty callback was
// refused.
int ScrollList::AddShowCB(std::function<void(int)> callback) {
  if (!callback) return 0;
  ShowCB.emplace_back(nextShowKey, std::move(callback));
  return nextShowKey++;
}

// An unknown key, 0 included, is ignored; the remaining callbacks keep their order.
void ScrollList::RemoveShowCB(int key) {
  for (auto it = ShowCB.begin(); it != ShowCB.end(); ++it) {
    if (it->first == key) {
      ShowCB.erase(it);
      return;
    }
  }
}

void ScrollList::Show(int index) {
  if (index < 0 || index >= listNum) {
    engine::Log::Error("ScrollList.Show on " + GetSceneObject().Name() + ": page " + std::to_string(index) +
                       " is outside 0.." + std::to_string(listNum - 1));
    return;
  }
  GlideTo(clampValues[2 * index]);
}

void ScrollList::GlideTo(float position) {
  engine::ScrollRect* view = scrollRect.Get();
  if (!view) return;
  auto* tweens = GetScene().GetSystem<engine::TweenRunner>();
  if (!tweens) {
    view->SetHorizontalNormalizedPosition(position);
    return;
  }
  // A new glide replaces one still running, which would otherwise pull the other way.
  tweens->StopAll(*view);
  tweens->HorizontalNormalizedPosition(*view, position, kGlideSeconds);
}

}  // namespace game
