#pragma once
// How deep JSON values may nest. The readers recurse, so deeper input is refused with an error instead of
// running out of stack; the check itself walks without recursion.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Deepest nesting the readers accept (template children, tree nodes, raw JSON values, preferences).
inline constexpr size_t kMaxNesting = 100;

// Whether a parsed JSON value nests objects and arrays deeper than limit levels.
template <class JsonValue>
bool NestsDeeperThan(const JsonValue& j, size_t limit) {
  std::vector<std::pair<const JsonValue*, size_t>> pending{{&j, 1}};
  while (!pending.empty()) {
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    if (depth > limit) return true;
    for (const JsonValue& item : *value) pending.emplace_back(&item, depth + 1);
  }
  return false;
}

}  // namespace engine
