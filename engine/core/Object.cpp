#include "engine/core/Object.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
struct Pool {
  std::mutex lock;
  std::vector<HandleTable*> tables;  // every table ever made; never freed
  std::vector<HandleTable*> closed;
  size_t live = 0;
};
// Never destroyed either: a scene or a ref may outlive static destruction.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}
}  // namespace

HandleTable& LiveScenes::Open() {
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock);
  ++pool.live;
  if (!pool.closed.empty()) {
    HandleTable* table = pool.closed.back();
    pool.closed.pop_back();
    return *table;
  }
  pool.tables.push_back(new HandleTable);
  return *pool.tables.back();
}

void LiveScenes::Close(HandleTable& table) {
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock);
  // Objects the scene did not remove (none, when it tears down as it should) go stale too.
  table.Clear();
  pool.closed.push_back(&table);
  --pool.live;
}

size_t LiveScenes::LiveCount() {
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock);
  return pool.live;
}

}  // namespace engine
