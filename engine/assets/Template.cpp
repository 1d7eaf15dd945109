/*
 * Turns JSON into checked template trees and clones them into scenes. ParseTemplate has ReadNode
 * walk the JSON, going back to the store for includes and carrying on after many errors so that
 * one load reports several. Child paths are gathered on the way and followed through the finished
 * tree by PathExists; a tree with a fault yields null. Instantiate first builds the objects and
 * components, then runs the field setters, then finishes construction, because a setter may refer
 * to an object built after its own.
 */
#include "engine/assets/Template.h"

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Writes the members that are present and leaves the others, which is how an include keeps the
// pose, name and layer it does not override. Read stands before "&& ok" so that it still runs, and
// reports, after an earlier failure.
bool ReadPose(const Json& json, Template::Node& node, ReadContext& ctx, ResourceStore& store) {
  bool ok = true;
  if (auto it = json.find("name"); it != json.end()) {
    auto s = ctx.Push("name");
    ok = FieldCodec<std::string>::Read(*it, node.name, ctx) && ok;
  }
  if (auto it = json.find("active"); it != json.end()) {
    auto s = ctx.Push("active");
    ok = FieldCodec<bool>::Read(*it, node.active, ctx) && ok;
  }
  if (auto it = json.find("layer"); it != json.end()) {
    auto s = ctx.Push("layer");
    std::string name;
    if (FieldCodec<std::string>::Read(*it, name, ctx)) {
      // The name becomes an index while parsing, so a layer must be in the store's table before a
      // template uses it.
      if (auto layer = store.Layers().NameToLayer(name)) {
        node.layer = *layer;
      } else {
        ctx.Error("unknown layer \"" + name + "\"");
        ok = false;
      }
    } else {
      ok = false;
    }
  }
  auto readVec = [&](const char* key, Vec3& out) {
    if (auto it = json.find(key); it != json.end()) {
      auto s = ctx.Push(key);
      ok = FieldCodec<Vec3>::Read(*it, out, ctx) && ok;
    }
  };
  readVec("position", node.position);
  readVec("scale", node.scale);
  if (auto it = json.find("rotation"); it != json.end()) {
    auto s = ctx.Push("rotation");
    ok = FieldCodec<Quat>::Read(*it, node.rotation, ctx) && ok;
  }
  return ok;
}

// A child path authored in a component, with the node that carries the component (child indices from
// the template's root).
struct PathUse {
  // Indices instead of a pointer, because a node is moved into its parent's vector after it is
  // read. {2, 0} is the first child of the root's third child; empty is the root.
  std::vector<size_t> node;
  ReadContext::ChildPath ref;
};

// What the tree read so far will make per instance, checked before anything is added.
struct TreeSize {
  size_t objects = 0;
  size_t components = 0;

  bool Over() const { return objects > Template::kMaxObjects || components > Template::kMaxComponents; }
  // The sums keep the excess after a failure, so Over() stays true and callers can tell this limit
  // from other errors. 4096 objects pass, 4097 do not.
  bool Add(size_t moreObjects, size_t moreComponents, ReadContext& ctx) {
    objects += moreObjects;
    components += moreComponents;
    if (!Over()) return true;
    ctx.Error("the template grows past " + std::to_string(Template::kMaxObjects) + " objects or " +
              std::to_string(Template::kMaxComponents) + " components (includes counted in full)");
    return false;
  }
};

// Reads either an include with overrides or a full node. The root is read with allowInclude false,
// so "template" there is an unknown member. where is the index path to this node and its length
// the nesting level; uses and size are shared by the whole walk.
bool ReadNode(const Json& json, Template::Node& node, ReadContext& ctx, ResourceStore& store, bool allowInclude,
              std::vector<size_t>& where, std::vector<PathUse>& uses, TreeSize& size) {
  if (!json.is_object()) {
    ctx.Error("expected an object");
    return false;
  }
  if (where.size() >= kMaxNesting) {
    ctx.Error("children nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return false;
  }
  bool ok = true;
  if (auto inc = json.find("template"); inc != json.end() && allowInclude) {
    {
      auto s = ctx.Push("template");
      std::string includePath;
      if (!FieldCodec<std::string>::Read(*inc, includePath, ctx)) return false;
      bool faultTold = false;
      auto included = store.LoadTemplate(includePath, &faultTold);
      if (!included) {
        // A broken template said so, naming its file; once per broken chain.
        if (!faultTold) ctx.Error("no template at \"" + includePath + "\"");
        return false;
      }
      // Counted before the copy below: after a root and one include of 3000 objects, a second such
      // include makes 6001 and is refused without being cloned.
      if (!size.Add(included->ObjectCount(), included->ComponentCount(), ctx)) return false;
      // Copies the whole tree. Its child paths were checked when that template was parsed, so
      // nothing is added to uses.
      node = included->Root();
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
      const std::string& k = it.key();
      if (k != "template" && k != "name" && k != "active" && k != "layer" && k != "position" && k != "rotation" &&
          k != "scale") {
        auto ks = ctx.Push(k);
        ctx.Error("unknown member beside \"template\" (only name, active, layer, position, rotation, scale)");
        ok = false;
      }
    }
    return ReadPose(json, node, ctx, store) && ok;
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& k = it.key();
    if (k != "name" && k != "active" && k != "layer" && k != "position" && k != "rotation" && k != "scale" &&
        k != "components" && k != "children") {
      auto ks = ctx.Push(k);
      ctx.Error("unknown member");
      ok = false;
    }
  }
  ok = ReadPose(json, node, ctx, store) && ok;
  if (!size.Add(1, 0, ctx)) return false;
  if (auto it = json.find("components"); it != json.end()) {
    auto s = ctx.Push("components");
    if (!it->is_array()) {
      ctx.Error("expected an array");
      ok = false;
    } else if (!size.Add(0, it->size(), ctx)) {
      // The array length is counted before an entry is decoded, so an oversized list costs no
      // decoding.
      return false;
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        auto cs = ctx.Push(i);
        const Json& entry = (*it)[i];
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
          ctx.Error("expected an object with a \"type\" name");
          ok = false;
          continue;
        }
        const std::string typeName = entry["type"].get<std::string>();
        const ComponentType* type = store.Registry().Find(typeName);
        if (!type) {
          auto ts = ctx.Push("type");
          ctx.Error("unknown component \"" + typeName + "\"");
          ok = false;
          continue;
        }
        Template::ComponentEntry component;
        component.type = type;
        std::vector<ReadContext::ChildPath> paths;
        ctx.CollectChildPaths(&paths);
        ok = type->Reader().Decode(entry, ctx, component.setters) && ok;
        // Collection must stop here: paths is local to this iteration, and ctx would keep a
        // pointer to it.
        ctx.CollectChildPaths(nullptr);
        for (auto& p : paths) uses.push_back({where, std::move(p)});
        node.components.push_back(std::move(component));
      }
    }
  }
  if (auto it = json.find("children"); it != json.end()) {
    auto s = ctx.Push("children");
    if (!it->is_array()) {
      ctx.Error("expected an array");
      ok = false;
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        auto cs = ctx.Push(i);
        Template::Node child;
        where.push_back(i);
        const bool read = ReadNode((*it)[i], child, ctx, store, true, where, uses, size);
        where.pop_back();
        if (!read && size.Over()) return false;  // said once; stop growing
        ok = read && ok;
        // A child that failed within the size limits is still stored, so its later siblings keep
        // the indices recorded in where.
        node.children.push_back(std::move(child));
      }
    }
  }
  return ok;
}

// Follows a child path through the template's own tree. True when it lands on a node, or when it
// climbs above the root (then only the instance can tell).
// Fills route when the path stays inside the tree.
bool PathExists(const Template::Node& root, const std::vector<size_t>& at, std::string_view path, ChildRoute& route) {
  std::vector<const Template::Node*> chain{&root};
  for (size_t i : at) chain.push_back(&chain.back()->children[i]);
  // The route is the shortest form of the path: up counts steps above the starting node, down
  // holds child indices from there. From the root's child 1, "../Door" with Door as child 2 gives
  // up 1 and down {2}; "Arm/../Leg" drops Arm again and keeps Leg.
  int up = 0;
  std::vector<uint32_t> down;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      chain.pop_back();
      // Above the root the route is left unfilled, so known is not set here.
      if (chain.empty()) return true;
      if (down.empty()) {
        ++up;
      } else {
        down.pop_back();
      }
      continue;
    }
    const Template::Node* next = nullptr;
    const auto& children = chain.back()->children;
    for (size_t i = 0; i < children.size(); ++i) {
      // Among children with the same name the first one wins.
      if (children[i].name == segment) {
        next = &children[i];
        down.push_back(static_cast<uint32_t>(i));
        break;
      }
    }
    if (!next) return false;
    chain.push_back(next);
  }
  route.up = up;
  route.down = std::move(down);
  route.known = true;
  return true;
}

// Pass one: objects and components, local poses, no hooks yet.
SceneObject* Build(Scene& scene, const Template::Node& node, Transform* parent,
                   std::vector<std::pair<const Template::ComponentEntry*, Component*>>& made) {
  SceneObject* object = scene.CreateObject(node.name, parent, true);
  object->ReserveComponents(1 + node.components.size());
  object->GetTransform().ReserveChildren(node.children.size());
  object->SetActive(node.active);
  object->SetLayer(node.layer);
  Transform& t = object->GetTransform();
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  for (const auto& entry : node.components) {
    Component* c = object->Attach(entry.type->Create(), entry.type->Hooks());
    // A component is listed before those of its node's children, and Instantiate runs the setters
    // in this order.
    made.emplace_back(&entry, c);
  }
  for (const auto& child : node.children) Build(scene, child, &t, made);
  return object;
}

}  // namespace

std::shared_ptr<const Template> ParseTemplate(const Json& json, const std::string& path, ResourceStore& store) {
  ReadContext ctx(path, &store);
  Template::Node root;
  const size_t slash = path.find_last_of('/');
  // The default name is the last path segment, "Bullet" for "ResTemplates/level/Game/Bullet"; a
  // "name" member replaces it.
  root.name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<size_t> where;
  std::vector<PathUse> uses;
  TreeSize size;
  bool ok = ReadNode(json, root, ctx, store, false, where, uses, size);
  // With a chain cut short the tree lacks what it includes: its child paths cannot be judged.
  if (store.IncludeChainCut()) return nullptr;
  // Waits for the whole tree, since a node's components are read before the children their paths
  // may name.
  for (const auto& use : uses) {
    if (PathExists(root, use.node, use.ref.path, *use.ref.route)) continue;
    Log::Error(path + ": " + use.ref.key + ": \"" + use.ref.path + "\" names no child of this template");
    ok = false;
  }
  // Failed() is asked as well as ok, for a fault recorded in ctx that did not come back as a false
  // result.
  if (!ok || ctx.Failed()) return nullptr;
  return std::make_shared<const Template>(path, std::move(root), size.objects, size.components);
}

SceneObject* Template::Instantiate(Scene& scene, const InstantiateParams& params) const {
  std::vector<std::pair<const ComponentEntry*, Component*>> made;
  made.reserve(componentCount);
  SceneObject* object = Build(scene, root, params.parent, made);
  // Applied after Build, over the template's local pose and with the parent in place, and before
  // the setters run. Position and rotation are independent: giving one leaves the other as built.
  if (params.position) object->GetTransform().SetPosition(*params.position);
  if (params.rotation) object->GetTransform().SetRotation(*params.rotation);
  // Pass two: field values and references, now that every object of the tree exists.
  for (auto& [entry, component] : made) {
    ResolveContext rc{&component->GetSceneObject(), true};
    for (const auto& setter : entry->setters) setter(*component, rc);
  }
  // Must follow the last setter, because the set-up hooks expect the fields to be filled in.
  scene.FinishConstruction(*object);
  return object;
}

}  // namespace engine
