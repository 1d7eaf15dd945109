#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"

namespace engine {

// A component type as templates name it: how to make one and how to read its fields.
class ComponentType {
 public:
  using Setter = std::function<void(Component&, const ResolveContext&)>;

  const std::string& Name() const { return name; }
  std::unique_ptr<Component> Create() const { return create(); }
  uint8_t Hooks() const { return hooks; }
  // Reads a component entry's members (all but "type") into setters.
  const EntryReader<Component>& Reader() const { return *reader; }

 private:
  friend class ComponentRegistry;
  std::string name;
  uint8_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::shared_ptr<const EntryReader<Component>> reader;
};

// Every component type that templates may name. Each module registers its types at start-up
// (RegisterXxxComponents functions); nothing registers itself behind the caller's back.
class ComponentRegistry {
 public:
  // T needs a default constructor; its fields come from a static Reflect(FieldList<T>&) when it has one.
  // The caller reads fields, so it includes JsonFields.h.
  template <class T>
  ComponentType& Register(std::string name) {
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->hooks = HookBitsOf<T>();
    type->create = [] { return std::make_unique<T>(); };
    type->reader = std::make_shared<const EntryReaderOf<Component, T>>("unknown field");
    ComponentType& ref = *type;
    types[name] = std::move(type);
    return ref;
  }

  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types;
};

}  // namespace engine
