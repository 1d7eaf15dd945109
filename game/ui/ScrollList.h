#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Multicast.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScrollRect.h"

namespace game {

// A horizontal pager over the ScrollViewEX on its object: when a drag ends it glides to the nearest page
// and reports the page's index. The pages are the content's children when it starts.
class ScrollList : public engine::Component {
 public:
  static void Reflect(engine::FieldList<ScrollList>&) {}

  static constexpr float kGlideSeconds = 0.5f;

  engine::Ref<engine::ScrollRect> scrollRect;
  int listNum = 0;
  // Page k's position at 2k, the midpoint to page k + 1 at 2k + 1.
  std::vector<float> clampValues;
  // Told the index of the page a drag snaps to, in the order added. Add answers a key for Remove,
  // since a std::function has no identity to compare.
  int AddShowCB(std::function<void(int)> callback);
  void RemoveShowCB(int key);

  void Start() override;
  // Glides to the page (ShowCB is not told). An index outside the pages is reported and ignored.
  void Show(int index);
  // Snaps to the page nearest to the position where the drag ended.
  void OnScrollEndDrag();

 private:
  void GlideTo(float position);

  std::vector<std::pair<int, std::function<void(int)>>> ShowCB;
  int nextShowKey = 1;
};

}  // namespace game
