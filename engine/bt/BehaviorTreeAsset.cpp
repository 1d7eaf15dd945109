#include "engine/bt/BehaviorTreeAsset.h"

#include <algorithm>
#include <initializer_list>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Node = BehaviorTreeAsset::Node;
using NodeKind = BehaviorTreeAsset::NodeKind;
using VariableDecl = BehaviorTreeAsset::VariableDecl;

// Declared ahead because the table rows hold pointers to Reader's methods, while Reader itself
// looks rows up.
class Reader;
// How a built-in node reads its members beside "type", once they are known to be allowed.
using BodyReader = void (Reader::*)(const Json& j, Node& node, size_t depth);

struct BuiltIn {
  std::string_view name;
  NodeKind kind;
  std::initializer_list<std::string_view> members;  // "type" and the node's own
  BodyReader read;
};

// Declared here and defined after the table, since ReadNode needs it before the rows can be
// written.
const BuiltIn* FindBuiltIn(std::string_view name);

// Reads one asset's JSON; every fault is logged through ctx, reading goes on to find the others.
class Reader {
 public:
  Reader(ReadContext& c, const TaskRegistry& t, const VariableTypeRegistry& vt, std::vector<VariableDecl>& v)
      : ctx(c), tasks(t), types(vt), variables(v) {}

  // An unknown member is logged under its own key. The callers here can ignore the result, because
  // the error recorded in ctx already refuses the asset.
  bool Members(const Json& j, std::initializer_list<std::string_view> allowed) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
      auto scope = ctx.Push(it.key());
      ctx.Error("unknown member");
      ok = false;
    }
    return ok;
  }

  // The result points into j, so it is good only while the parsed document lives. A missing member
  // is logged at the path of the object that lacks it.
  const Json* Require(const Json& j, const char* member) {
    auto it = j.find(member);
    if (it != j.end()) return &*it;
    ctx.Error(std::string("missing member \"") + member + "\"");
    return nullptr;
  }

  void ReadVariables(const Json& list) {
    if (!list.is_array()) {
      ctx.Error("expected an array of variables");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      auto scope = ctx.Push(i);
      ReadVariable(list[i]);
    }
  }

  void ReadVariable(const Json& j) {
    if (!j.is_object()) {
      ctx.Error("expected an object with \"name\" and \"type\"");
      return;
    }
    Members(j, {"name", "type", "value"});
    VariableDecl decl;
    if (const Json* name = Require(j, "name")) {
      auto scope = ctx.Push("name");
      if (!name->is_string() || name->get<std::string>().empty()) {
        ctx.Error("expected a variable name");
      } else {
        decl.name = name->get<std::string>();
        // A duplicate is still appended below; the logged error is what keeps such an asset from
        // being used.
        for (const auto& other : variables)
          if (other.name == decl.name) ctx.Error("variable \"" + decl.name + "\" declared twice");
      }
    }
    if (const Json* type = Require(j, "type")) {
      auto scope = ctx.Push("type");
      if (!type->is_string()) {
        ctx.Error("expected a variable type name");
      } else if (!(decl.type = types.Find(type->get<std::string>()))) {
        ctx.Error("unknown variable type \"" + type->get<std::string>() + "\"");
      }
    }
    // With an unknown type there is no reader to pick, and the type error is already logged, so
    // the value is passed over. Without a value, initial stays empty, which stands for the type's
    // default.
    if (auto value = j.find("value"); value != j.end() && decl.type) {
      auto scope = ctx.Push("value");
      if (!decl.type->Readable()) {
        ctx.Error("variables of type \"" + decl.type->Name() + "\" take no authored value");
      } else {
        decl.type->GetReader()->Read(*value, decl.initial, ctx);
      }
    }
    // Appended even when faulty, so that a wait naming this variable doesn't also report it as
    // undeclared.
    variables.push_back(std::move(decl));
  }

  // Fills node in place. The root has depth 1 and each child one more than its parent, so a node
  // at depth kMaxNesting is still accepted and its children are not.
  void ReadNode(const Json& j, Node& node, size_t depth = 1) {
    if (!j.is_object()) {
      ctx.Error("expected a node object with a \"type\"");
      return;
    }
    // Reading, building and ticking the tree all recurse once per level.
    if (depth > kMaxNesting) {
      ctx.Error("nodes nested deeper than " + std::to_string(kMaxNesting) + " levels");
      return;
    }
    const Json* typeJson = Require(j, "type");
    if (!typeJson) return;
    if (!typeJson->is_string()) {
      auto scope = ctx.Push("type");
      ctx.Error("expected a node type name");
      return;
    }
    const std::string type = typeJson->get<std::string>();
    // Built-in names are tried first; only a name missing from the table is looked up among the
    // custom tasks.
    const BuiltIn* builtIn = FindBuiltIn(type);
    if (!builtIn) {
      ReadTask(j, type, node);
      return;
    }
    node.kind = builtIn->kind;
    // Unknown members don't stop the body from being read, so faults further down are reported in
    // the same pass.
    Members(j, builtIn->members);
    (this->*builtIn->read)(j, node, depth);
  }

  void ReadComposite(const Json& j, Node& node, size_t depth) {
    if (const Json* children = Require(j, "children")) ReadChildren(*children, node, depth);
  }

  void ReadRepeatNode(const Json& j, Node& node, size_t depth) {
    ReadRepeat(j, node);
    ReadChild(j, node, depth);
  }

  // Leaves children empty only after an error was logged. An accepted decorator therefore has
  // exactly one child, which BuildNode relies on when it takes children.at(0).
  void ReadChild(const Json& j, Node& node, size_t depth) {
    const Json* child = Require(j, "child");
    if (!child) return;
    auto scope = ctx.Push("child");
    node.children.resize(1);
    ReadNode(*child, node.children[0], depth + 1);
  }

  // The unused depth keeps the signature that BodyReader demands.
  void ReadWait(const Json& j, Node& node, size_t) { ReadSeconds(j, "seconds", node.seconds); }

  void ReadRandomWait(const Json& j, Node& node, size_t) {
    ReadSeconds(j, "min", node.seconds);
    ReadSeconds(j, "max", node.maxSeconds);
  }

 private:
  void ReadChildren(const Json& children, Node& node, size_t depth) {
    auto scope = ctx.Push("children");
    if (!children.is_array() || children.empty()) {
      ctx.Error("expected a non-empty array of nodes");
      return;
    }
    // Sized once before descending: the recursive calls hold references to the elements, which
    // growing the vector along the way could invalidate.
    node.children.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
      auto item = ctx.Push(i);
      ReadNode(children[i], node.children[i], depth + 1);
    }
  }

  void ReadTask(const Json& j, const std::string& type, Node& node) {
    node.kind = NodeKind::Task;
    node.task = tasks.Find(type);
    if (!node.task) {
      auto scope = ctx.Push("type");
      ctx.Error("unknown node type \"" + type + "\"");
      return;
    }
    // The fields become setters rather than a task, as the asset is shared: each component makes
    // its own task and applies them to it.
    node.task->Reader().Decode(j, ctx, node.fields);
  }

  void ReadRepeat(const Json& j, Node& node) {
    const auto count = j.find("count");
    const auto forever = j.find("forever");
    // Compares two "is absent" answers, so equal means both or neither were given. With only
    // "count": 3 it is false == true, and reading goes on.
    if ((count == j.end()) == (forever == j.end())) {
      ctx.Error("expected either \"count\" or \"forever\"");
      return;
    }
    if (forever != j.end()) {
      auto scope = ctx.Push("forever");
      // "forever": false is refused too. On true, count keeps its default 0, which the running
      // Repeat takes as endless.
      if (!forever->is_boolean() || !forever->get<bool>()) ctx.Error("expected true (or use \"count\")");
      return;
    }
    auto scope = ctx.Push("count");
    // An authored 0 must be refused, because it would otherwise mean repeating for ever. The range
    // is checked only if the codec read an int.
    if (FieldCodec<int>::Read(*count, node.count, ctx) && node.count < 1) ctx.Error("expected a count of at least 1");
  }

  void ReadSeconds(const Json& j, const char* member, BehaviorTreeAsset::Seconds& out) {
    const Json* value = Require(j, member);
    if (!value) return;
    auto scope = ctx.Push(member);
    if (value->is_number()) {
      // Zero is allowed: such a wait succeeds in the tick that enters it.
      if (FieldCodec<float>::Read(*value, out.value, ctx) && out.value < 0) ctx.Error("expected seconds >= 0");
      return;
    }
    if (!value->is_object() || !value->contains("var")) {
      ctx.Error("expected seconds as a number or {\"var\": name}");
      return;
    }
    Members(*value, {"var"});
    auto varScope = ctx.Push("var");
    // The contains check above is needed for this lookup, since operator[] on a const object must
    // not be given a missing key.
    const Json& name = (*value)["var"];
    if (!name.is_string()) {
      ctx.Error("expected a variable name");
      return;
    }
    const std::string varName = name.get<std::string>();
    // Searches the declarations read so far, which is why Parse reads "variables" before "root". A
    // declaration whose type is unknown passes without a second error.
    auto it = std::find_if(variables.begin(), variables.end(), [&](const VariableDecl& d) { return d.name == varName; });
    if (it == variables.end()) {
      ctx.Error("no variable \"" + varName + "\" is declared");
    } else if (it->type && !it->type->Holds<float>()) {
      ctx.Error("variable \"" + varName + "\" is " + it->type->Name() + "; seconds need a Float");
    } else {
      // Stores the position, not the name: naming the second declaration gives 1, and the running
      // wait reads element 1 of its tree's variables, which keep the declared order.
      out.variable = static_cast<int>(it - variables.begin());
    }
  }

  ReadContext& ctx;
  const TaskRegistry& tasks;
  const VariableTypeRegistry& types;
  std::vector<VariableDecl>& variables;
};

// A new built-in node needs a row here, a NodeKind and a case in BuildNode. IsBuiltInNodeType
// answers from these rows as well.
const BuiltIn kBuiltIns[] = {
    {"Sequence", NodeKind::Sequence, {"type", "children"}, &Reader::ReadComposite},
    {"Selector", NodeKind::Selector, {"type", "children"}, &Reader::ReadComposite},
    {"Parallel", NodeKind::Parallel, {"type", "children"}, &Reader::ReadComposite},
    {"Repeat", NodeKind::Repeat, {"type", "child", "count", "forever"}, &Reader::ReadRepeatNode},
    {"Invert", NodeKind::Invert, {"type", "child"}, &Reader::ReadChild},
    {"UntilFailure", NodeKind::UntilFailure, {"type", "child"}, &Reader::ReadChild},
    {"Succeeder", NodeKind::Succeeder, {"type", "child"}, &Reader::ReadChild},
    {"Wait", NodeKind::Wait, {"type", "seconds"}, &Reader::ReadWait},
    {"RandomWait", NodeKind::RandomWait, {"type", "min", "max"}, &Reader::ReadRandomWait},
};

const BuiltIn* FindBuiltIn(std::string_view name) {
  for (const auto& b : kBuiltIns)
    if (b.name == name) return &b;
  return nullptr;
}

}  // namespace

bool IsBuiltInNodeType(std::string_view name) { return FindBuiltIn(name) != nullptr; }

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::Parse(std::string_view text, const std::string& path,
                                                                  const TaskRegistry& tasks,
                                                                  const VariableTypeRegistry& types) {
  ReadContext ctx(path);
  // The false turns exceptions off, so malformed text comes back as a discarded value.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    ctx.Error("not valid JSON");
    return nullptr;
  }
  if (!json.is_object()) {
    ctx.Error("expected an object with \"root\" and optional \"variables\"");
    return nullptr;
  }
  auto asset = std::make_shared<BehaviorTreeAsset>();
  asset->path = path;
  // The reader appends straight into the asset's own list, so the declarations are in place when
  // the nodes look them up.
  Reader reader(ctx, tasks, types, asset->variables);
  reader.Members(json, {"variables", "root"});
  // Read before the root whatever their order in the text, as waits resolve variable names to
  // indices.
  if (auto vars = json.find("variables"); vars != json.end()) {
    auto scope = ctx.Push("variables");
    reader.ReadVariables(*vars);
  }
  if (const Json* root = reader.Require(json, "root")) {
    auto scope = ctx.Push("root");
    reader.ReadNode(*root, asset->root);
  }
  // One fault anywhere refuses the whole asset, so callers never see a partly read tree.
  if (ctx.Failed()) return nullptr;
  return asset;
}

// The root stays a default Sequence without children, so it is IsRefused that tells this apart
// from a usable tree.
std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::MakeRefused(std::string path) {
  auto asset = std::make_shared<BehaviorTreeAsset>();
  asset->path = std::move(path);
  asset->refused = true;
  return asset;
}

int BehaviorTreeAsset::FindVariable(std::string_view name) const {
  for (size_t i = 0; i < variables.size(); ++i)
    if (variables[i].name == name) return static_cast<int>(i);
  return -1;
}

void RegisterBehaviorTreeKind(ResourceStore& store, const TaskRegistry& tasks, const VariableTypeRegistry& types) {
  using AssetPtr = std::shared_ptr<const BehaviorTreeAsset>;
  // Captures the registries by reference, so they must live as long as the store may load trees;
  // loaded assets also keep pointers to their types.
  store.RegisterKind<BehaviorTreeAsset>([&tasks, &types](ResourceStore& s, const std::string& path) -> AssetPtr {
    auto text = s.LoadText(path);
    if (!text) {
      Log::Error(path + ": no behaviour tree asset at this path; the tree stays idle");
      return BehaviorTreeAsset::MakeRefused(path);
    }
    auto asset = BehaviorTreeAsset::Parse(*text, path, tasks, types);
    // Parse has already logged the faults, so nothing more is logged here.
    return asset ? asset : BehaviorTreeAsset::MakeRefused(path);
  });
}

}  // namespace engine
