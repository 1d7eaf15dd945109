/*
 * Builds the error lines and key paths that field readers report through, prints numbers for those
 * messages, and turns authored child paths into scene objects. Nested scopes extend one shared key
 * string and cut it back when they end, so they must end in reverse order of creation. An object
 * is reached either by names or by a route of child indices, and both walks give null once they
 * leave the tree.
 */
#include "engine/assets/Reflect.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void ReadContext::Error(std::string_view message) {
  failed = true;
  std::string line = file;
  line += ": ";
  line += key.empty() ? std::string("(root)") : key;
  line += ": ";
  line += message;
  Log::Error(line);
}

// The old length is taken before anything is appended, and the destructor cuts back to it:
// "components[0]" (13 characters) grows to "components[0].size", then shrinks to 13 again.
ReadContext::Scope::Scope(ReadContext& c, std::string_view member) : ctx(c), previous(c.key.size()) {
  if (!ctx.key.empty()) ctx.key += '.';
  ctx.key += member;
}

ReadContext::Scope::Scope(ReadContext& c, size_t index) : ctx(c), previous(c.key.size()) {
  ctx.key += '[';
  ctx.key += std::to_string(index);
  ctx.key += ']';
}

namespace {

// Plain decimals where they stay short (messages read "50", not "5e+01"), the shortest exponent form
// beyond; either way the text reads back as the same value.
template <class F, class Parse>
std::string ShortestText(F value, int maxPrecision, Parse parse) {
  char text[400];
  const double wide = static_cast<double>(value);
  const double magnitude = std::fabs(wide);
  if (std::isfinite(wide) && (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15))) {
    // Parsing back in the value's own type ends the search early: 0.1f fails as "0" but matches as
    // "0.1", although its widened double has more digits.
    for (int decimals = 0; decimals <= maxPrecision + 6; ++decimals) {
      std::snprintf(text, sizeof text, "%.*f", decimals, wide);
      if (parse(text) == value) return text;
    }
  }
  // NaN equals nothing, itself included, so it runs through every precision and still leaves
  // usable text.
  for (int precision = 1; precision <= maxPrecision; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, wide);
    if (parse(text) == value) break;
  }
  return text;
}

}  // namespace

std::string NumberText(double value) {
  return ShortestText(value, 17, [](const char* t) { return std::strtod(t, nullptr); });
}

std::string NumberText(float value) {
  return ShortestText(value, 9, [](const char* t) { return std::strtof(t, nullptr); });
}

SceneObject* ResolveObjectPath(SceneObject& from, std::string_view path) {
  Transform* current = &from.GetTransform();
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // For "Art/Body" the first pass takes "Art" and leaves "Body"; the last segment leaves an
    // empty path, which ends the loop.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      current = current->Parent();
      continue;
    }
    current = current->Find(segment);
  }
  return current ? &current->GetSceneObject() : nullptr;
}

SceneObject* FollowRoute(SceneObject& from, const ChildRoute& route) {
  Transform* current = &from.GetTransform();
  for (int i = 0; i < route.up && current; ++i) current = current->Parent();
  for (uint32_t index : route.down) {
    // Climbing past the root leaves null here, so it is tested before the child count.
    if (!current || index >= current->ChildCount()) return nullptr;
    current = current->Children()[index];
  }
  return current ? &current->GetSceneObject() : nullptr;
}

bool RejectMembers(const Json& entry, ReadContext& ctx, std::string_view message) {
  bool ok = true;
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (it.key() == "type") continue;
    auto scope = ctx.Push(it.key());
    ctx.Error(message);
    ok = false;
  }
  return ok;
}

void ReportUnresolved(const std::string& file, const std::string& key, const std::string& path, const char* what) {
  Log::Error(file + ": " + key + ": \"" + path + "\" names no " + what);
}

}  // namespace engine
