#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;
class SceneObject;
class Transform;
class ResourceStore;

struct InstantiateParams {
  Transform* parent = nullptr;
  // World pose of the new root; without them it keeps the template's pose relative to its parent.
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
};

// A stored tree of scene objects with components and their fields, parsed and checked once, cloned
// by Instantiate.
//
// JSON form of a node:
//   {"name": "House", "active": true, "layer": "Selectable",
//    "position": [x,y,z], "rotation": [ex,ey,ez] (Euler degrees), "scale": [x,y,z],
//    "components": [{"type": "BoxCollider", "size": [1,1,1], ...}],
//    "children": [node, ..., {"template": "ResTemplates/...", "name": ..., "position": ...}]}
// A child with "template" is a copy of that template's root; the members beside it override the
// root's name, active flag, layer and pose.
class Template {
 public:
  // A template's whole tree, its includes expanded: every instance clones all of it, so a few small
  // files including each other must not multiply into millions of objects. The largest shipped
  // template (a level with its buildings' art) holds a few hundred.
  static constexpr size_t kMaxObjects = 4096;
  static constexpr size_t kMaxComponents = 16384;
  // Templates including templates including...: loading recurses once per step.
  static constexpr size_t kMaxIncludeDepth = 16;

  struct ComponentEntry {
    const ComponentType* type = nullptr;
    std::vector<ComponentType::Setter> setters;
  };
  struct Node {
    std::string name;
    bool active = true;
    int layer = 0;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentEntry> components;
    std::vector<Node> children;
  };

  // A tree as ParseTemplate (JsonFields.h) read and checked it; objects and components count all of it.
  Template(std::string path, Node root, size_t objects, size_t components)
      : path(std::move(path)), root(std::move(root)), objectCount(objects), componentCount(components) {}

  const std::string& Path() const { return path; }
  const Node& Root() const { return root; }
  size_t ObjectCount() const { return objectCount; }
  size_t ComponentCount() const { return componentCount; }

  // Clones the tree into the scene; set-up hooks run once the whole tree and its fields exist.
  SceneObject* Instantiate(Scene& scene, const InstantiateParams& params = {}) const;

 private:
  std::string path;
  Node root;
  size_t objectCount = 0;
  size_t componentCount = 0;
};

}  // namespace engine
