#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace engine {

// A bounded count of live things in a scene (particles, warriors, bullets): what a file may ask for
// multiplies into these, so each has a capacity and whoever makes one takes a share first. Shares hold
// the pool alive, so a share may outlive the scene's systems and the scene may go first alike.
struct BudgetPool {
  explicit BudgetPool(size_t capacityValue) : capacity(capacityValue) {}
  const size_t capacity;
  size_t used = 0;
  // Requests turned down while full: a level that keeps the budget full shows it in the figures.
  size_t refused = 0;

  size_t Free() const { return capacity - used; }
};

// Units of one pool held by one owner (a particle system's live particles, a warrior and its
// objects); given back when it is destroyed. Move-only.
class BudgetShare {
 public:
  BudgetShare() = default;
  explicit BudgetShare(std::shared_ptr<BudgetPool> poolValue) : pool(std::move(poolValue)) {}
  BudgetShare(BudgetShare&& other) noexcept : pool(std::move(other.pool)), held(std::exchange(other.held, 0)) {}
  BudgetShare& operator=(BudgetShare&& other) noexcept {
    if (this != &other) {
      GiveAll();
      pool = std::move(other.pool);
      held = std::exchange(other.held, 0);
    }
    return *this;
  }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;
  ~BudgetShare() { GiveAll(); }

  // Takes n units when the pool has room for all of them; without a pool every request is granted.
  bool Take(size_t n) {
    if (!pool) return true;
    if (n > pool->Free()) {
      ++pool->refused;
      return false;
    }
    pool->used += n;
    held += n;
    return true;
  }
  // Takes as many of n as the pool has room for; the number taken.
  size_t TakeUpTo(size_t n) {
    if (!pool) return n;
    const size_t granted = n < pool->Free() ? n : pool->Free();
    if (granted < n) ++pool->refused;
    pool->used += granted;
    held += granted;
    return granted;
  }
  void Give(size_t n) {
    if (!pool) return;
    if (n > held) n = held;
    held -= n;
    pool->used -= n;
  }
  void GiveAll() { Give(held); }
  size_t Held() const { return held; }
  bool HasPool() const { return pool != nullptr; }

 private:
  std::shared_ptr<BudgetPool> pool;
  size_t held = 0;
};

}  // namespace engine
