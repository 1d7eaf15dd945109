#pragma once
// Typed fields read from JSON for components (in templates) and for configuration records.
// Reading is strict: an unknown member or a value of the wrong type is an error naming the file and
// the key, so a typo in authored data never passes silently.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/JsonNesting.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

using Json = nlohmann::json;

// Reads one JSON value into a T. Specialised below for the supported field types.
template <class T, class Enable>
struct FieldCodec {
  static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
};


// Turns a JSON value into something that can be applied to an instance later. Plain values are read
// now; references to objects in the instance's tree are resolved when applied.
template <class T, class Enable>
struct DeferredCodec {
  static std::function<void(T&, const ResolveContext&)> Decode(const Json& j, ReadContext& ctx) {
    T value{};
    if (!FieldCodec<T>::Read(j, value, ctx)) return nullptr;
    return [value = std::move(value)](T& dst, const ResolveContext&) { dst = value; };
  }
};

// The readable fields of a class C, by JSON member name.
template <class C>
class FieldList {
 public:
  using Setter = std::function<void(C&, const ResolveContext&)>;
  using Decoder = std::function<Setter(const Json&, ReadContext&)>;
  struct Entry {
    std::string name;
    Decoder decode;
  };

  template <class B, class M>
  FieldList& Add(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, C>, "field of an unrelated class");
    entries.push_back({std::move(name), [member](const Json& j, ReadContext& ctx) -> Setter {
                         auto inner = DeferredCodec<M>::Decode(j, ctx);
                         if (!inner) return nullptr;
                         return [member, inner = std::move(inner)](C& obj, const ResolveContext& rc) {
                           inner(static_cast<B&>(obj).*member, rc);
                         };
                       }});
    return *this;
  }

  // A number field that must lie within [low, high]; a value outside is an error naming the field.
  template <class B, class M>
  FieldList& AddBounded(std::string name, M B::*member, M low, M high) {
    static_assert(std::is_base_of_v<B, C>, "field of an unrelated class");
    static_assert(std::is_arithmetic_v<M>, "bounds are for numbers");
    entries.push_back({std::move(name), [member, low, high](const Json& j, ReadContext& ctx) -> Setter {
                         M value{};
                         if (!FieldCodec<M>::Read(j, value, ctx)) return nullptr;
                         if (value < low || value > high) {
                           ctx.Error(NumberText(value) + " is outside " + NumberText(low) + " to " + NumberText(high));
                           return nullptr;
                         }
                         return [member, value](C& obj, const ResolveContext&) { static_cast<B&>(obj).*member = value; };
                       }});
    return *this;
  }

  // Takes over every field of a base class that has its own Reflect.
  template <class Base>
  FieldList& Inherit() {
    static_assert(std::is_base_of_v<Base, C>, "Inherit of an unrelated class");
    FieldList<Base> base;
    Base::Reflect(base);
    for (auto& e : base.Entries()) {
      entries.push_back({e.name, [decode = e.decode](const Json& j, ReadContext& ctx) -> Setter {
                           auto inner = decode(j, ctx);
                           if (!inner) return nullptr;
                           return [inner = std::move(inner)](C& obj, const ResolveContext& rc) {
                             inner(static_cast<Base&>(obj), rc);
                           };
                         }});
    }
    return *this;
  }

  const std::vector<Entry>& Entries() const { return entries; }
  const Entry* Find(std::string_view name) const {
    for (const auto& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }

 private:
  std::vector<Entry> entries;
};

template <class C>
const FieldList<C>& FieldsOf() {
  // Immutable type metadata, built on first use.
  static const FieldList<C> fields = [] {
    FieldList<C> f;
    C::Reflect(f);
    return f;
  }();
  return fields;
}

// Reads the members of a JSON object into setters of C; unknown members are errors.
template <class C>
bool DecodeFields(const FieldList<C>& fields, const Json& object, ReadContext& ctx,
                  std::vector<typename FieldList<C>::Setter>& out, std::initializer_list<std::string_view> reserved = {}) {
  if (!object.is_object()) {
    ctx.Error("expected an object");
    return false;
  }
  bool ok = true;
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool skip = false;
    for (auto r : reserved) skip = skip || it.key() == r;
    if (skip) continue;
    auto scope = ctx.Push(it.key());
    const auto* entry = fields.Find(it.key());
    if (!entry) {
      ctx.Error("unknown field");
      ok = false;
      continue;
    }
    auto setter = entry->decode(it.value(), ctx);
    if (!setter) {
      ok = false;
      continue;
    }
    out.push_back(std::move(setter));
  }
  return ok;
}

// Reads a whole record with a Reflect into value; on failure value keeps what could be read.
template <class C>
bool ReadRecord(const Json& j, C& value, ReadContext& ctx) {
  std::vector<typename FieldList<C>::Setter> setters;
  const bool ok = DecodeFields(FieldsOf<C>(), j, ctx, setters);
  ResolveContext rc;
  for (auto& s : setters) s(value, rc);
  return ok;
}

template <class T>
struct ValueReader {
  virtual ~ValueReader() = default;
  // False after logging through ctx.
  virtual bool Read(const Json& j, T& out, ReadContext& ctx) const = 0;
};

template <class Base>
struct EntryReader {
  using Setter = std::function<void(Base&, const ResolveContext&)>;
  virtual ~EntryReader() = default;
  // False after an error.
  virtual bool Decode(const Json& entry, ReadContext& ctx, std::vector<Setter>& out) const = 0;
};

// Each member of entry but "type" is an error with the given message (types without fields).
bool RejectMembers(const Json& entry, ReadContext& ctx, std::string_view message);

template <class Base, class T>
struct EntryReaderOf final : EntryReader<Base> {
  static_assert(std::is_base_of_v<Base, T>, "entry of an unrelated class");
  // unknownMember: the error for a member of a type without a Reflect.
  explicit EntryReaderOf(std::string_view unknownMember) : unknownMember(unknownMember) {}

  bool Decode(const Json& entry, ReadContext& ctx, std::vector<typename EntryReader<Base>::Setter>& out) const override {
    if constexpr (HasReflect<T>::value) {
      std::vector<typename FieldList<T>::Setter> setters;
      const bool ok = DecodeFields(FieldsOf<T>(), entry, ctx, setters, {"type"});
      for (auto& s : setters)
        out.push_back([s = std::move(s)](Base& b, const ResolveContext& rc) { s(static_cast<T&>(b), rc); });
      return ok;
    } else {
      return RejectMembers(entry, ctx, unknownMember);
    }
  }

 private:
  std::string_view unknownMember;
};

// ---- codecs ----

template <>
struct FieldCodec<bool> {
  static bool Read(const Json& j, bool& out, ReadContext& ctx) {
    if (!j.is_boolean()) {
      ctx.Error("expected true or false");
      return false;
    }
    out = j.get<bool>();
    return true;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(const Json& j, T& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return OutOfRange(ctx);
        out = static_cast<T>(v);
        return true;
      }
      const auto v = j.get<int64_t>();
      if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
        return OutOfRange(ctx);
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (std::floor(d) != d) {
        ctx.Error("expected an integer, found a number with a fraction");
        return false;
      }
      // The upper bound is 2^bits exactly: max itself may round up to it as a double (int64, uint64).
      if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
          d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
        return OutOfRange(ctx);
      out = static_cast<T>(d);
      return true;
    }
    ctx.Error("expected an integer");
    return false;
  }
  static bool OutOfRange(ReadContext& ctx) {
    ctx.Error("integer out of range");
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Read(const Json& j, T& out, ReadContext& ctx) {
    if (!j.is_number()) {
      ctx.Error("expected a number");
      return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(static_cast<T>(d))) {
      ctx.Error("number out of range");
      return false;
    }
    out = static_cast<T>(d);
    return true;
  }
};

// Enumerations are stored as their numbers, as the level descriptions and configuration assets carry them.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Read(const Json& j, T& out, ReadContext& ctx) {
    std::underlying_type_t<T> v{};
    if (!FieldCodec<std::underlying_type_t<T>>::Read(j, v, ctx)) return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) {
      ctx.Error("expected a string");
      return false;
    }
    out = j.get<std::string>();
    return true;
  }
};

// Vectors: [x, y, z] or {"x":..,"y":..,"z":..} (a missing member is 0).
template <int N>
bool ReadFloats(const Json& j, float* out, ReadContext& ctx) {
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  if (j.is_array()) {
    if (j.size() != static_cast<size_t>(N)) {
      ctx.Error("expected " + std::to_string(N) + " numbers");
      return false;
    }
    for (int i = 0; i < N; ++i) {
      auto scope = ctx.Push(static_cast<size_t>(i));
      if (!FieldCodec<float>::Read(j[static_cast<size_t>(i)], out[i], ctx)) return false;
    }
    return true;
  }
  if (j.is_object()) {
    for (int i = 0; i < N; ++i) out[i] = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto scope = ctx.Push(it.key());
      int index = -1;
      for (int i = 0; i < N; ++i)
        if (it.key() == kNames[i]) index = i;
      if (index < 0) {
        ctx.Error("unknown vector member");
        return false;
      }
      if (!FieldCodec<float>::Read(it.value(), out[index], ctx)) return false;
    }
    return true;
  }
  ctx.Error("expected " + std::to_string(N) + " numbers");
  return false;
}

template <>
struct FieldCodec<Vec2> {
  static bool Read(const Json& j, Vec2& out, ReadContext& ctx) { return ReadFloats<2>(j, &out.x, ctx); }
};
template <>
struct FieldCodec<Vec3> {
  static bool Read(const Json& j, Vec3& out, ReadContext& ctx) { return ReadFloats<3>(j, &out.x, ctx); }
};
// Colours and other four-float values: [r, g, b, a].
template <>
struct FieldCodec<Vec4> {
  static bool Read(const Json& j, Vec4& out, ReadContext& ctx) { return ReadFloats<4>(j, &out.x, ctx); }
};
// Rotations are authored as Euler degrees.
template <>
struct FieldCodec<Quat> {
  static bool Read(const Json& j, Quat& out, ReadContext& ctx) {
    Vec3 e{};
    if (!FieldCodec<Vec3>::Read(j, e, ctx)) return false;
    out = EulerToQuat(e);
    return true;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected an array");
      return false;
    }
    out.clear();
    out.reserve(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      auto scope = ctx.Push(i);
      T value{};
      ok = FieldCodec<T>::Read(j[i], value, ctx) && ok;
      out.push_back(std::move(value));
    }
    return ok;
  }
};

// Records with a Reflect nest as JSON objects.
template <class T>
struct FieldCodec<T, std::enable_if_t<HasReflect<T>::value>> {
  static bool Read(const Json& j, T& out, ReadContext& ctx) { return ReadRecord(j, out, ctx); }
};

// Raw JSON, for fields whose shape belongs to their owner (a tree asset's variables, say).
template <>
struct FieldCodec<Json> {
  static bool Read(const Json& j, Json& out, ReadContext& ctx) {
    // Copying a JSON value recurses once per level.
    if (NestsDeeperThan(j, kMaxNesting)) {
      ctx.Error("nested deeper than " + std::to_string(kMaxNesting) + " levels");
      return false;
    }
    out = j;
    return true;
  }
};

// A reference to an asset, authored as its resource path. Templates and records with a Reflect
// (configuration assets) load through the store; other kinds through the loader their module
// registered. A path with no asset behind it is an error: the field would stay empty.
class Template;
std::shared_ptr<const void> LoadAssetForField(ReadContext& ctx, const std::string& path, const std::type_info& kind,
                                              std::shared_ptr<const void> (*readRecord)(ResourceStore&, const std::string&));
// The JSON of the text asset at path; false when there is none (silently) or it is not JSON (reported).
bool LoadRecordJson(ResourceStore& store, const std::string& path, Json& out, ReadContext& ctx);
// Reads the configuration record of type T stored at path; none when it is missing or does not fit.
template <class T>
std::shared_ptr<const void> ReadRecordAsset(ResourceStore& store, const std::string& path);

template <class T>
struct FieldCodec<std::shared_ptr<const T>> {
  static bool Read(const Json& j, std::shared_ptr<const T>& out, ReadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return true;
    }
    if (!j.is_string()) {
      ctx.Error("expected a resource path");
      return false;
    }
    std::shared_ptr<const void> (*reader)(ResourceStore&, const std::string&) = nullptr;
    if constexpr (HasReflect<T>::value) reader = &ReadRecordAsset<T>;
    out = std::static_pointer_cast<const T>(LoadAssetForField(ctx, j.get<std::string>(), typeid(T), reader));
    return out != nullptr;
  }
};

// A reference to an object of the same instance, authored as a path relative to the component's own
// object: "" is the object itself, "Art/Body" a descendant, ".." the parent. The referenced kind
// follows the field's type: a scene object, its transform, or its first component of type T.
SceneObject* ResolveObjectPath(SceneObject& from, std::string_view path);
// The same walk by a route; null when the tree does not have that shape.
SceneObject* FollowRoute(SceneObject& from, const ChildRoute& route);
void ReportUnresolved(const std::string& file, const std::string& key, const std::string& path, const char* what);

template <class T>
struct DeferredCodec<Ref<T>> {
  static std::function<void(Ref<T>&, const ResolveContext&)> Decode(const Json& j, ReadContext& ctx) {
    if (j.is_null()) return [](Ref<T>& dst, const ResolveContext&) { dst = nullptr; };
    if (!j.is_string()) {
      ctx.Error("expected a child path");
      return nullptr;
    }
    auto route = ctx.NoteChildPath(j.get<std::string>());
    return [path = j.get<std::string>(), file = ctx.File(), key = ctx.Key(), route = std::move(route)](
               Ref<T>& dst, const ResolveContext& rc) {
      SceneObject* target = nullptr;
      if (rc.self) target = route && route->known && rc.fresh ? FollowRoute(*rc.self, *route) : ResolveObjectPath(*rc.self, path);
      dst = Resolve(target, path, file, key);
    };
  }
  static T* Resolve(SceneObject* target, const std::string& path, const std::string& file, const std::string& key);
};

template <class T>
struct DeferredCodec<std::vector<Ref<T>>> {
  static std::function<void(std::vector<Ref<T>>&, const ResolveContext&)> Decode(const Json& j, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected an array of child paths");
      return nullptr;
    }
    std::vector<std::function<void(Ref<T>&, const ResolveContext&)>> items;
    for (size_t i = 0; i < j.size(); ++i) {
      auto scope = ctx.Push(i);
      auto item = DeferredCodec<Ref<T>>::Decode(j[i], ctx);
      if (!item) return nullptr;
      items.push_back(std::move(item));
    }
    return [items = std::move(items)](std::vector<Ref<T>>& dst, const ResolveContext& rc) {
      dst.assign(items.size(), Ref<T>());
      for (size_t i = 0; i < items.size(); ++i) items[i](dst[i], rc);
    };
  }
};

template <class T>
T* DeferredCodec<Ref<T>>::Resolve(SceneObject* target, const std::string& path, const std::string& file,
                                  const std::string& key) {
  if (!target) {
    ReportUnresolved(file, key, path, "object");
    return nullptr;
  }
  if constexpr (std::is_same_v<T, SceneObject>) {
    return target;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return &target->GetTransform();
  } else {
    T* found = target->GetComponent<T>();
    if (!found) ReportUnresolved(file, key, path, "component of the field's type");
    return found;
  }
}

// Parses JSON text; a discarded value, with fault saying where, when it is not valid.
Json ParseJson(const std::string& text, std::string& fault);
// A template from its JSON (the form described at Template); null after logging every fault with the
// file and the key.
std::shared_ptr<const Template> ParseTemplate(const Json& json, const std::string& path, ResourceStore& store);

template <class T>
std::shared_ptr<const void> ReadRecordAsset(ResourceStore& store, const std::string& path) {
  ReadContext ctx(path, &store);
  Json json;
  if (!LoadRecordJson(store, path, json, ctx)) return nullptr;
  auto record = std::make_shared<T>();
  if (!ReadRecord(json, *record, ctx)) return nullptr;
  return record;
}

// A configuration asset: the JSON text at path read strictly into a record with a Reflect; cached.
// None, with the faults logged, when the text is missing or does not fit the record.
template <class T>
std::shared_ptr<const T> LoadRecord(ResourceStore& store, const std::string& path) {
  return std::static_pointer_cast<const T>(store.LoadRecordErased(std::type_index(typeid(T)), path, &ReadRecordAsset<T>));
}

}  // namespace engine
