#pragma once
// Tree variables: named, typed values of one behaviour tree, declared by its asset and reached by
// name from code. The types a tree may declare are kept in a VariableTypeRegistry that the game
// extends with its own (a building reference, a player reference...).
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/assets/Reflect.h"
#include "engine/core/Log.h"

namespace engine {

class Variable;

// A type tree variables can be declared with: its name in tree assets and the C++ type of its values.
class VariableType {
 public:
  // Reads an authored initial value.
  using Reader = std::shared_ptr<const ValueReader<std::any>>;

  const std::string& Name() const { return name; }
  // True when values of C++ type T are values of this type.
  template <class T>
  bool Holds() const {
    return valueType == std::type_index(typeid(T));
  }
  // The conversion: a new variable of this type holding value; none, with an error logged, when T is
  // not this type's C++ type.
  template <class T>
  std::optional<Variable> Make(T value) const;
  // A new variable holding this type's default value (0, false, "", an empty reference...).
  Variable MakeDefault() const;
  // Whether assets may give variables of this type an initial "value" (only the built-in types).
  bool Readable() const { return reader != nullptr; }
  // The reader of authored values; null when not Readable.
  const ValueReader<std::any>* GetReader() const { return reader.get(); }

 private:
  friend class VariableTypeRegistry;
  std::string name;
  std::type_index valueType = typeid(void);
  std::any defaultValue;
  Reader reader;
};

// The current value of one tree variable, always of its declared type.
class Variable {
 public:
  const VariableType& Type() const { return *type; }
  // The value when T is the type's C++ type; null otherwise.
  template <class T>
  const T* Get() const {
    return std::any_cast<T>(&value);
  }

 private:
  friend class VariableType;
  friend class BehaviorTree;
  Variable(const VariableType& t, std::any v) : type(&t), value(std::move(v)) {}
  const VariableType* type;
  std::any value;
};

template <class T>
std::optional<Variable> VariableType::Make(T value) const {
  if (!Holds<T>()) {
    Log::Error("VariableType \"" + name + "\": Make given a value of another C++ type (" + typeid(T).name() + ")");
    return std::nullopt;
  }
  return Variable(*this, std::any(std::move(value)));
}

// The variable types tree assets may name. Types live as long as the registry; trees keep pointers
// to them, so the registry must outlive every tree asset loaded with it.
class VariableTypeRegistry {
 public:
  // Starts with "Float" (float), "Int" (int), "Bool" (bool) and "String" (std::string).
  VariableTypeRegistry();
  VariableTypeRegistry(const VariableTypeRegistry&) = delete;
  VariableTypeRegistry& operator=(const VariableTypeRegistry&) = delete;

  // Adds a game type holding values of T (copyable, default-constructible; the default is T{}). Its
  // values are set from code only. A name already taken is an error: null, nothing changes.
  template <class T>
  const VariableType* Register(std::string name) {
    return Add(std::move(name), typeid(T), std::any(T{}), nullptr);
  }
  // The type of this name; null when none.
  const VariableType* Find(std::string_view name) const;

 private:
  const VariableType* Add(std::string name, std::type_index valueType, std::any defaultValue, VariableType::Reader reader);
  std::map<std::string, std::unique_ptr<VariableType>, std::less<>> types;
};

}  // namespace engine
