#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// A parameterless callback with an identity, so that a multicast can remove it again. The identity of a
// bound operation is the object plus the operation; a plain function is equal only to its own copies.
class Action {
 public:
  Action() = default;
  Action(std::nullptr_t) {}
  // A plain callback; its identity is this Action (copies share it).
  Action(std::function<void()> fn) : fn(std::move(fn)), token(this->fn ? std::make_shared<char>() : nullptr) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<void, F&> && !std::is_same_v<std::decay_t<F>, Action> &&
                                              !std::is_same_v<std::decay_t<F>, std::function<void()>>>>
  Action(F f) : Action(std::function<void()>(std::move(f))) {}

  // Calls op on obj while obj lives; once it is destroyed the call does nothing.
  template <class C>
  static Action Bind(C* obj, void (C::*op)()) {
    Action a;
    Ref<C> ref(obj);
    a.fn = [ref, op] {
      if (C* self = ref.Get()) (self->*op)();
    };
    a.target = ref.GetHandle();
    a.table = ref.Table();
    a.opType = std::type_index(typeid(op));
    static_assert(sizeof(op) <= sizeof(a.opBytes), "member pointer larger than expected");
    std::memcpy(a.opBytes.data(), &op, sizeof(op));
    return a;
  }

  explicit operator bool() const { return static_cast<bool>(fn); }
  void operator()() const {
    if (fn) fn();
  }
  bool operator==(const Action& other) const {
    if (token || other.token) return token == other.token;
    return table == other.table && target == other.target && opType == other.opType && opBytes == other.opBytes;
  }

 private:
  std::function<void()> fn;
  std::shared_ptr<char> token;  // identity of a plain callback
  Handle target;
  const HandleTable* table = nullptr;
  std::type_index opType = std::type_index(typeid(void));
  std::array<unsigned char, 2 * sizeof(void*)> opBytes{};
};

// Multicast callback: Add appends, Remove drops the most recent equal handler, Invoke runs the handlers
// in the order they were added (a snapshot: changes made by a handler apply to the next Invoke).
template <class... Args>
class Multicast {
 public:
  using Handler = std::conditional_t<sizeof...(Args) == 0, Action, std::function<void(Args...)>>;

  void Add(Handler handler) {
    if (handler) handlers.push_back(std::move(handler));
  }
  // Only for Action handlers: std::function has no identity.
  void Remove(const Handler& handler) {
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
      if (*it == handler) {
        handlers.erase(std::next(it).base());
        return;
      }
    }
  }
  void Clear() { handlers.clear(); }
  bool Empty() const { return handlers.empty(); }
  size_t Size() const { return handlers.size(); }
  void Invoke(Args... args) const {
    const std::vector<Handler> snapshot = handlers;
    for (const auto& h : snapshot) h(args...);
  }

 private:
  std::vector<Handler> handlers;
};

}  // namespace engine
