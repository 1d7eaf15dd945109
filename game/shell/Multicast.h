#pragma once
#include <cstring>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace game {

// A list of handlers, each an object plus one of its operations. Subscribe appends; Unsubscribe takes
// out the most recent equal handler (nothing when there is none); Invoke calls them in subscription
// order. A handler whose object has been destroyed is skipped. Handlers added during Invoke run from
// the next Invoke on; handlers taken out during Invoke are not called any more.
template <class... Args>
class Multicast {
 public:
  template <class T, class C>
  void Subscribe(T* object, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>, "the operation must belong to the object's class");
    static_assert(std::is_base_of_v<engine::Object, T>, "handlers belong to scene objects or components");
    if (!object) return;
    handlers.push_back(Make(object, method));
  }

  template <class T, class C>
  void Unsubscribe(T* object, void (C::*method)(Args...)) {
    if (!object) return;
    const Handler key = Make(object, method);
    for (size_t i = handlers.size(); i-- > 0;) {
      if (!handlers[i].removed && handlers[i].SameAs(key)) {
        if (invoking > 0) {
          handlers[i].removed = true;
          needsCompact = true;
        } else {
          handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
    }
  }

  void Invoke(Args... args) {
    const size_t count = handlers.size();
    ++invoking;
    for (size_t i = 0; i < count; ++i) {
      Handler& h = handlers[i];
      if (h.removed) continue;
      engine::Object* target = h.object.Get();
      if (!target) continue;
      h.call(target, h.method, args...);
    }
    if (--invoking == 0 && needsCompact) {
      std::erase_if(handlers, [](const Handler& h) { return h.removed; });
      needsCompact = false;
    }
  }

  // Handlers currently subscribed (each occurrence counted).
  size_t Count() const {
    size_t n = 0;
    for (const Handler& h : handlers) n += h.removed ? 0 : 1;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  // Room for any pointer to member function (two words on the common ABIs).
  using MethodBytes = std::aligned_storage_t<2 * sizeof(void*), alignof(void*)>;
  struct Handler {
    engine::Ref<engine::Object> object;
    const void* identity = nullptr;  // the object as the operation's class sees it
    std::type_index type = typeid(void);
    MethodBytes method{};
    void (*call)(engine::Object*, const MethodBytes&, Args...) = nullptr;
    bool removed = false;

    bool SameAs(const Handler& o) const {
      return identity == o.identity && type == o.type && std::memcmp(&method, &o.method, sizeof(MethodBytes)) == 0;
    }
  };

  template <class T, class C>
  static Handler Make(T* object, void (C::*method)(Args...)) {
    using Method = void (C::*)(Args...);
    static_assert(sizeof(Method) <= sizeof(MethodBytes));
    Handler h;
    h.object = engine::Ref<engine::Object>(static_cast<engine::Object*>(object));
    h.identity = static_cast<const C*>(object);
    h.type = typeid(Method);
    std::memset(&h.method, 0, sizeof(h.method));
    std::memcpy(&h.method, &method, sizeof(Method));
    h.call = [](engine::Object* target, const MethodBytes& bytes, Args... args) {
      Method m;
      std::memcpy(&m, &bytes, sizeof(Method));
      (static_cast<C*>(static_cast<T*>(target))->*m)(args...);
    };
    return h;
  }

  std::vector<Handler> handlers;
  int invoking = 0;
  bool needsCompact = false;
};

}  // namespace game
