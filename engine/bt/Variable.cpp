/*
 * Keeps the types tree variables may have, each with a default that new variables copy. The four
 * built in here also get a reader from JSON to std::any. Types sit on the heap, so returned
 * pointers outlast map growth.
 */
#include "engine/bt/Variable.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/ProgrammerError.h"

namespace engine {
namespace {
template <class T>
struct AnyReader final : ValueReader<std::any> {
  bool Read(const Json& j, std::any& out, ReadContext& ctx) const override {
    // Read into a local first, so a failed read leaves out untouched.
    T value{};
    if (!FieldCodec<T>::Read(j, value, ctx)) return false;
    out = std::move(value);
    return true;
  }
};

template <class T>
VariableType::Reader ReaderFor() {
  return std::make_shared<const AnyReader<T>>();
}
}  // namespace

Variable VariableType::MakeDefault() const { return Variable(*this, defaultValue); }

VariableTypeRegistry::VariableTypeRegistry() {
  // Each default must hold exactly the listed C++ type, since Variable::Get matches it exactly:
  // 0.0 would store a double and Get<float> would return null.
  Add("Float", typeid(float), std::any(0.0f), ReaderFor<float>());
  Add("Int", typeid(int), std::any(0), ReaderFor<int>());
  Add("Bool", typeid(bool), std::any(false), ReaderFor<bool>());
  Add("String", typeid(std::string), std::any(std::string()), ReaderFor<std::string>());
}

const VariableType* VariableTypeRegistry::Add(std::string name, std::type_index valueType, std::any defaultValue,
                                              VariableType::Reader reader) {
  if (name.empty() || types.count(name)) {
    ProgrammerError("VariableTypeRegistry: variable type name \"" + name + "\" is empty or already taken");
    return nullptr;
  }
  auto type = std::make_unique<VariableType>();
  type->name = name;
  type->valueType = valueType;
  type->defaultValue = std::move(defaultValue);
  type->reader = std::move(reader);
  // Taken before the move below, which empties type.
  const VariableType* result = type.get();
  types.emplace(std::move(name), std::move(type));
  return result;
}

const VariableType* VariableTypeRegistry::Find(std::string_view name) const {
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second.get();
}

}  // namespace engine
