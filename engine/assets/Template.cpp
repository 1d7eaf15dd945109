#include "engine/assets/Template.h"

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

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

bool ReadNode(const Json& json, Template::Node& node, ReadContext& ctx, ResourceStore& store, size_t depth) {
  if (!json.is_object()) {
    ctx.Error("expected an object");
    return false;
  }
  if (depth > kMaxNesting) {
    ctx.Error("children nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return false;
  }
  const bool allowInclude = depth > 1;  // the root is never a copy of another template
  bool ok = true;
  if (auto inc = json.find("template"); inc != json.end() && allowInclude) {
    auto s = ctx.Push("template");
    std::string includePath;
    if (!FieldCodec<std::string>::Read(*inc, includePath, ctx)) return false;
    auto included = store.LoadTemplate(includePath);
    if (!included) {
      ctx.Error("no template at \"" + includePath + "\"");
      return false;
    }
    node = included->Root();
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
  if (auto it = json.find("components"); it != json.end()) {
    auto s = ctx.Push("components");
    if (!it->is_array()) {
      ctx.Error("expected an array");
      ok = false;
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
        ok = type->Decode(entry, ctx, component.setters) && ok;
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
        ok = ReadNode((*it)[i], child, ctx, store, depth + 1) && ok;
        node.children.push_back(std::move(child));
      }
    }
  }
  return ok;
}

size_t CountNodes(const Template::Node& node) {
  size_t n = 1;
  for (const auto& c : node.children) n += CountNodes(c);
  return n;
}

// Pass one: objects and components, local poses, no hooks yet.
SceneObject* Build(Scene& scene, const Template::Node& node, Transform* parent,
                   std::vector<std::pair<const Template::ComponentEntry*, Component*>>& made) {
  SceneObject* object = scene.CreateObject(node.name, parent, true);
  object->SetActive(node.active);
  object->SetLayer(node.layer);
  Transform& t = object->GetTransform();
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  for (const auto& entry : node.components) {
    Component* c = object->Attach(entry.type->Create(), entry.type->Hooks());
    made.emplace_back(&entry, c);
  }
  for (const auto& child : node.children) Build(scene, child, &t, made);
  return object;
}

}  // namespace

std::shared_ptr<const Template> Template::Parse(const Json& json, const std::string& path, ResourceStore& store) {
  ReadContext ctx(path, &store);
  auto result = std::make_shared<Template>();
  result->path = path;
  const size_t slash = path.find_last_of('/');
  result->root.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!ReadNode(json, result->root, ctx, store, 1) || ctx.Failed()) return nullptr;
  return result;
}

size_t Template::ObjectCount() const { return CountNodes(root); }

SceneObject* Template::Instantiate(Scene& scene, const InstantiateParams& params) const {
  std::vector<std::pair<const ComponentEntry*, Component*>> made;
  made.reserve(8);
  SceneObject* object = Build(scene, root, params.parent, made);
  if (params.position) object->GetTransform().SetPosition(*params.position);
  if (params.rotation) object->GetTransform().SetRotation(*params.rotation);
  // Pass two: field values and references, now that every object of the tree exists.
  for (auto& [entry, component] : made) {
    ResolveContext rc{&component->GetSceneObject()};
    for (const auto& setter : entry->setters) setter(*component, rc);
  }
  scene.FinishConstruction(*object);
  return object;
}

}  // namespace engine
