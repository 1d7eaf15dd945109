#pragma once
// What a class needs to declare its readable fields (static void Reflect(FieldList<T>&)) and what the
// readers report through. Reading them from JSON, and the field types' codecs, are in JsonFields.h, which
// only the sources that read or define fields include.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class ResourceStore;
class SceneObject;

// A number as messages show it: integers in full, others in the shortest form that reads back.
std::string NumberText(double value);
std::string NumberText(float value);
template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
std::string NumberText(T value) {
  return std::to_string(value);
}

// Where a child path lands inside the template that authored it: parents to climb, then child indices.
// Lets an instance resolve the path without comparing names while its tree is still the template's.
struct ChildRoute {
  bool known = false;
  int up = 0;
  std::vector<uint32_t> down;
};

// Where a value being read comes from: the file and the JSON key path, for error messages.
class ReadContext {
 public:
  ReadContext(std::string file, ResourceStore* store = nullptr) : file(std::move(file)), store(store) {}

  // Logs "file: key: message" once and marks the read as failed.
  void Error(std::string_view message);
  // Marks the read as failed for a cause that was reported where it was found.
  void Fail() { failed = true; }
  bool Failed() const { return failed; }
  const std::string& File() const { return file; }
  const std::string& Key() const { return key; }
  ResourceStore* Store() const { return store; }

  // Extends the key path while it lives: ctx.Push("size"), ctx.Push(2) -> "components[0].size[2]".
  class Scope {
   public:
    Scope(ReadContext& ctx, std::string_view member);
    Scope(ReadContext& ctx, size_t index);
    ~Scope() { ctx.key.resize(previous); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& ctx;
    size_t previous;
  };
  Scope Push(std::string_view member) { return Scope(*this, member); }
  Scope Push(size_t index) { return Scope(*this, index); }

  // Child paths read while a collector is installed, with their keys, so that a template can check
  // them against its own tree once it has been read.
  struct ChildPath {
    std::string path;
    std::string key;
    std::shared_ptr<ChildRoute> route;  // filled in by the template once its tree is known
  };
  void CollectChildPaths(std::vector<ChildPath>* into) { childPaths = into; }
  std::shared_ptr<ChildRoute> NoteChildPath(const std::string& path) {
    if (!childPaths) return nullptr;
    auto route = std::make_shared<ChildRoute>();
    childPaths->push_back({path, key, route});
    return route;
  }

 private:
  std::vector<ChildPath>* childPaths = nullptr;
  std::string file;
  std::string key;
  ResourceStore* store;
  bool failed = false;
};

// What a deferred value needs when it is applied to a new instance: the object carrying the
// component (references are child paths from it) and where the value was authored.
struct ResolveContext {
  SceneObject* self = nullptr;
  // The instance was just built from the template that authored the values and no hook has run yet,
  // so its tree has the template's shape.
  bool fresh = false;
};

template <class C>
class FieldList;

// How a field type is read from JSON (FieldCodec) and turned into a value applied to each new instance
// (DeferredCodec); defined in JsonFields.h. A header whose type has codecs of its own declares their
// specialisations, so that a source reading such a field without their definitions fails to compile
// instead of reading the field by the general rule.
template <class T, class Enable = void>
struct FieldCodec;
template <class T, class Enable = void>
struct DeferredCodec;

// For holders that do not read JSON themselves (JsonFields.h defines both): one value read into a T, and
// the members of a template entry, all but "type", read into setters of Base (a component, a task) by
// the fields of T, a class derived from Base. A holder made without the definitions does not compile.
template <class T>
struct ValueReader;
template <class Base>
struct EntryReader;
template <class Base, class T>
struct EntryReaderOf;

template <class T, class = void>
struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<FieldList<T>&>()))>> : std::true_type {};

}  // namespace engine
