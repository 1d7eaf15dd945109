#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// One handler of a multicast, or a lone callback. Either an operation bound to a scene object or
// component through a Ref (its identity is the object plus the operation, and once the object is
// destroyed a call does nothing), or a plain function (equal only to its own copies).
template <class... Args>
class Callback {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<void, F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F f) {  // NOLINT: implicit on purpose, like std::function
    std::function<void(Args...)> fn(std::move(f));
    if (fn) plain = std::make_shared<const std::function<void(Args...)>>(std::move(fn));
  }

  // Calls op on object while it lives; with a Gate (a const member of the object's class answering
  // bool) only while the gate also says yes. A null object gives an empty callback.
  template <auto Gate = nullptr, class T, class C>
  static Callback Bind(T* object, void (C::*op)(Args...)) {
    static_assert(std::is_base_of_v<C, T>, "the operation must belong to the object's class");
    static_assert(std::is_base_of_v<Object, T>, "only scene objects and components can be bound");
    using Op = void (C::*)(Args...);
    static_assert(sizeof(Op) <= sizeof(OpBytes), "member pointer larger than expected");
    Callback c;
    if (!object) return c;
    c.receiver = Ref<Object>(static_cast<Object*>(object));
    c.opType = std::type_index(typeid(Op));
    std::memcpy(c.op.data(), &op, sizeof(Op));
    c.call = [](Object* target, const OpBytes& bytes, Args... args) {
      T* self = static_cast<T*>(target);
      if constexpr (!std::is_same_v<decltype(Gate), std::nullptr_t>) {
        if (!(self->*Gate)()) return;
      }
      Op m;
      std::memcpy(&m, bytes.data(), sizeof(Op));
      (static_cast<C*>(self)->*m)(args...);
    };
    return c;
  }

  explicit operator bool() const { return plain || call; }

  // Safe when the call changes or destroys the storage of this callback (a handler subscribing to
  // the list it runs from): what the call needs is copied first.
  void operator()(Args... args) const {
    if (plain) {
      const auto keep = plain;
      (*keep)(args...);
      return;
    }
    if (!call) return;
    Object* target = receiver.Get();
    if (!target) return;
    const auto fn = call;
    const OpBytes bytes = op;
    fn(target, bytes, args...);
  }

  bool operator==(const Callback& other) const {
    if (plain || other.plain) return plain == other.plain;
    return receiver == other.receiver && opType == other.opType && op == other.op;
  }

 private:
  using OpBytes = std::array<unsigned char, 2 * sizeof(void*)>;
  std::shared_ptr<const std::function<void(Args...)>> plain;  // its address is the identity
  Ref<Object> receiver;
  std::type_index opType = std::type_index(typeid(void));
  OpBytes op{};
  void (*call)(Object*, const OpBytes&, Args...) = nullptr;
};

// A parameterless callback.
using Action = Callback<>;

// A list of handlers: the one signal type of the engine and the game.
// - Subscribe appends (empty handlers are ignored); the same handler subscribed twice runs twice.
// - Unsubscribe takes out the most recently subscribed equal handler; one not in the list changes nothing.
// - Invoke calls the handlers in subscription order; one whose object has been destroyed is skipped.
// - During an Invoke (also from a nested one): a handler subscribed runs from the next Invoke on; a
//   handler unsubscribed (or cleared) is not called any more, not even by the Invoke under way.
template <class... Args>
class Multicast {
 public:
  using Handler = Callback<Args...>;

  void Subscribe(Handler handler) {
    if (handler) entries.push_back({std::move(handler)});
  }
  template <class T, class C>
  void Subscribe(T* object, void (C::*op)(Args...)) {
    Subscribe(Handler::Bind(object, op));
  }

  void Unsubscribe(const Handler& handler) {
    if (!handler) return;
    for (size_t i = entries.size(); i-- > 0;) {
      if (!entries[i].removed && entries[i].handler == handler) {
        Drop(i);
        return;
      }
    }
  }
  template <class T, class C>
  void Unsubscribe(T* object, void (C::*op)(Args...)) {
    Unsubscribe(Handler::Bind(object, op));
  }

  void Clear() {
    for (size_t i = entries.size(); i-- > 0;) Drop(i);
  }

  void Invoke(Args... args) {
    const size_t count = entries.size();
    ++invoking;
    for (size_t i = 0; i < count; ++i) {
      if (!entries[i].removed) entries[i].handler(args...);
    }
    if (--invoking == 0 && needsCompact) {
      std::erase_if(entries, [](const Entry& e) { return e.removed; });
      needsCompact = false;
    }
  }

  // Handlers subscribed, each occurrence counted (destroyed objects' too, until unsubscribed).
  size_t Count() const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.removed ? 0 : 1;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    Handler handler;
    bool removed = false;
  };

  // Inside an Invoke the entry is only marked, so that indices stay put until the outermost one ends.
  void Drop(size_t i) {
    if (invoking > 0) {
      entries[i].removed = true;
      needsCompact = true;
    } else {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  std::vector<Entry> entries;
  int invoking = 0;
  bool needsCompact = false;
};

}  // namespace engine
