/*
 * Carries error positions for the field readers, prints numbers, and walks the object tree by name
 * or by stored indices. Scopes lengthen the key path on the way into a value and cut it back on
 * the way out, so an error raised at any depth names its place.
 */
#include "engine/assets/Reflect.h"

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

// The old length is saved before the append and restored by the destructor, so scopes must end in
// reverse order. Pushing "size" under "components[0]" gives "components[0].size"; at the root no
// dot is added.
ReadContext::Scope::Scope(ReadContext& c, std::string_view member) : ctx(c), previous(c.key.size()) {
  if (!ctx.key.empty()) ctx.key += '.';
  ctx.key += member;
}

ReadContext::Scope::Scope(ReadContext& c, size_t index) : ctx(c), previous(c.key.size()) {
  ctx.key += '[';
  ctx.key += std::to_string(index);
  ctx.key += ']';
}

std::string NumberText(double value) {
  char text[32];
  // Raises the precision until the text reads back as the same value, so 0.1 stops at one digit.
  // Seventeen digits identify every finite double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string NumberText(float value) {
  char text[32];
  // Comparing as float lets 0.1f print as 0.1 instead of the longer digits of its double value.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

SceneObject* ResolveObjectPath(SceneObject& from, std::string_view path) {
  Transform* current = &from.GetTransform();
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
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
    // The bounds check turns a route that no longer fits the tree into null.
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
