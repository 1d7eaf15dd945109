/*
 * Speeds up ray casts by sorting the world's objects into a uniform grid and walking a ray through
 * it cell by cell. RayGrid::Build copies poses and boxes from Bullet and lists the objects of each
 * cell; very wide objects go to a separate list instead. Walk tests that list first and then the
 * cells in ray order, stopping once no nearer hit is possible. LazyRayGrid::For decides when a
 * build pays off and hands out the grid only while it matches the caller's revision. The grid
 * holds plain pointers to Bullet objects, so that revision must move before one of them is freed.
 */
#include "engine/physics/RayGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
constexpr uint32_t kRaysBeforeGrid = 16;  // a few rays after a change are cheaper through the tree
// Only the starting edge: Build may double it, but the cut-off for large objects stays at 2 * 8 =
// 16 units.
constexpr float kGridCell = 2.0f;
constexpr int kLargeCells = 8;  // objects wider than this many cells on an axis skip the grid
}  // namespace

void RayGrid::Build(const btCollisionWorld& world) {
  RayGrid& g = *this;
  g.objects.clear();
  g.flat.clear();
  g.large.clear();
  g.boxes.clear();
  g.items.clear();
  g.start.clear();
  g.n[0] = g.n[1] = g.n[2] = 0;
  const btCollisionObjectArray& all = world.getCollisionObjectArray();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  size_t small = 0;
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    // Padding keeps a ray grazing a face inside the cells the face touches.
    mn -= btVector3(1e-3f, 1e-3f, 1e-3f);
    mx += btVector3(1e-3f, 1e-3f, 1e-3f);
    g.objects.push_back(o);
    RayGrid::Flat f{o->getWorldTransform().getBasis(), o->getWorldTransform().getOrigin(), btVector3(0, 0, 0),
                    o->getBroadphaseHandle()->m_collisionFilterGroup, Kind::ThroughObject};
    if (o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      f.half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
      const btMatrix3x3& b = f.basis;
      // The comparison is exact, so a box turned by the slightest angle takes the general Box
      // path.
      const bool aligned = b[0] == btVector3(1, 0, 0) && b[1] == btVector3(0, 1, 0) && b[2] == btVector3(0, 0, 1);
      f.kind = aligned ? Kind::AlignedBox : Kind::Box;
    }
    g.flat.push_back(f);
    g.boxes.push_back(mn);
    g.boxes.push_back(mx);
    const btVector3 e = mx - mn;
    if (e.x() > kGridCell * kLargeCells || e.y() > kGridCell * kLargeCells || e.z() > kGridCell * kLargeCells) {
      // Indices are added in rising order, which the fill below relies on to skip them with a
      // single cursor.
      g.large.push_back(static_cast<uint32_t>(g.objects.size() - 1));
      continue;
    }
    lo.setMin(mn);
    hi.setMax(mx);
    ++small;
  }
  g.stamp.assign(g.objects.size(), 0);
  g.query = 0;
  // The cell counts stay zero, which tells Walk to stop after the large objects.
  if (small == 0) return;
  g.cellSize = kGridCell;
  double cells;
  for (;;) {
    cells = 1;
    for (int a = 0; a < 3; ++a) {
      g.n[a] = std::max(1, static_cast<int>(std::ceil((hi[a] - lo[a]) / g.cellSize)));
      cells *= g.n[a];
    }
    // Far-flung objects coarsen the cells rather than blow up the memory.
    if (cells <= 8.0 * static_cast<double>(small) + 64) break;
    g.cellSize *= 2;
  }
  g.inverseCell = 1 / g.cellSize;
  g.origin = lo;
  // One entry more than there are cells, so that start[c + 1] ends the list of the last cell too.
  g.start.assign(static_cast<size_t>(cells) + 1, 0);
  auto range = [&](size_t k, int a, int& from, int& to) {
    // The clamp matters at the upper edge: from 0 to 4 with edge 2 there are two cells, yet
    // floor(4 / 2) is 2, one past the last.
    from = std::clamp(static_cast<int>(std::floor((g.boxes[2 * k][a] - lo[a]) * g.inverseCell)), 0, g.n[a] - 1);
    to = std::clamp(static_cast<int>(std::floor((g.boxes[2 * k + 1][a] - lo[a]) * g.inverseCell)), 0, g.n[a] - 1);
  };
  size_t nextLarge = 0;
  // The first pass counts and the second fills. Cells with 2, 0 and 1 items count to 0, 2, 0, 1
  // and sum to the starts 0, 2, 2, 3. Filling leaves 2, 2, 3, 3, and the shift restores 0, 2, 2,
  // 3.
  for (int pass = 0; pass < 2; ++pass) {
    nextLarge = 0;
    for (size_t k = 0; k < g.objects.size(); ++k) {
      if (nextLarge < g.large.size() && g.large[nextLarge] == k) {
        ++nextLarge;
        continue;
      }
      int x0, x1, y0, y1, z0, z1;
      range(k, 0, x0, x1);
      range(k, 1, y0, y1);
      range(k, 2, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const size_t c = (static_cast<size_t>(z) * g.n[1] + y) * g.n[0] + x;
            if (pass == 0)
              ++g.start[c + 1];
            else
              g.items[g.start[c]++] = static_cast<uint32_t>(k);
          }
    }
    if (pass == 0) {
      for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
      g.items.resize(g.start.back());
    } else {
      // The fill advanced each start to the next cell's; shift back.
      for (size_t c = g.start.size() - 1; c > 0; --c) g.start[c] = g.start[c - 1];
      g.start[0] = 0;
    }
  }
}

// Inline: as an out-of-line call per candidate it made a ray about a tenth slower.
inline void RayGrid::Test(RayWalker& w, uint32_t k) const {
  const RayGrid& g = *this;
  const RayGrid::Flat& f = g.flat[k];
  if (f.kind == Kind::ThroughObject)
    w.Consider(g.objects[k], f.group);
  else
    w.ConsiderBox(g.objects[k], f.group, f.basis, f.centre, f.half, f.kind == Kind::AlignedBox);
}

void RayGrid::Walk(RayWalker& w) {
  RayGrid& g = *this;
  // When the counter wraps to zero, old stamps could equal a new query number and hide objects, so
  // they are all cleared.
  if (++g.query == 0) {
    std::fill(g.stamp.begin(), g.stamp.end(), 0);
    g.query = 1;
  }
  for (uint32_t k : g.large) Test(w, k);
  if (g.n[0] == 0) return;
  // Clips the ray to the grid's bounds, one axis at a time. enter starts at 0, so nothing behind
  // the origin is walked.
  float enter = 0, leave = w.maxDistance;
  for (int a = 0; a < 3; ++a) {
    const float lo = g.origin[a], hi = g.origin[a] + g.cellSize * static_cast<float>(g.n[a]);
    if (w.dir[a] == 0) {
      if (w.from[a] < lo || w.from[a] > hi) return;
      continue;
    }
    float t0 = (lo - w.from[a]) / w.dir[a], t1 = (hi - w.from[a]) / w.dir[a];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return;
  int cell[3], step[3];
  float next[3], delta[3];
  for (int a = 0; a < 3; ++a) {
    const float p = (w.from[a] + w.dir[a] * enter - g.origin[a]) * g.inverseCell;
    cell[a] = std::clamp(static_cast<int>(std::floor(p)), 0, g.n[a] - 1);
    if (w.dir[a] > 0) {
      step[a] = 1;
      delta[a] = g.cellSize / w.dir[a];
      // next is the distance from the ray's origin to the next cell face on this axis, and delta
      // the distance between faces. From 1 with direction 0.5 and edge 2, the face at 2 is reached
      // at distance 2 and later ones every 4.
      next[a] = (g.origin[a] + g.cellSize * static_cast<float>(cell[a] + 1) - w.from[a]) / w.dir[a];
    } else if (w.dir[a] < 0) {
      step[a] = -1;
      delta[a] = -g.cellSize / w.dir[a];
      next[a] = (g.origin[a] + g.cellSize * static_cast<float>(cell[a]) - w.from[a]) / w.dir[a];
    } else {
      step[a] = 0;
      // An infinite distance keeps this axis from being stepped while another one still moves.
      delta[a] = next[a] = std::numeric_limits<float>::infinity();
    }
  }
  for (;;) {
    const size_t c = (static_cast<size_t>(cell[2]) * g.n[1] + cell[1]) * g.n[0] + cell[0];
    for (uint32_t i = g.start[c], e = g.start[c + 1]; i < e; ++i) {
      const uint32_t k = g.items[i];
      // An object listed in several cells is tested once per ray.
      if (g.stamp[k] == g.query) continue;
      g.stamp[k] = g.query;
      Test(w, k);
    }
    const int a = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
    const float exit = next[a];
    // A hit inside the cells walked so far lies in an object listed in them: nothing farther can be nearer.
    if (exit >= leave || (!w.all && w.best && w.bestDistance <= exit)) return;
    cell[a] += step[a];
    if (cell[a] < 0 || cell[a] >= g.n[a]) return;
    next[a] += delta[a];
  }
}

RayGrid* LazyRayGrid::For(uint64_t revision, const btCollisionWorld& world) {
  if (seenAt != revision) {
    seenAt = revision;
    raysSinceChange = 0;
  }
  // The first 16 rays at a revision get null and the 17th builds the grid. After that the first
  // condition fails, so rays are no longer counted.
  if (builtAt != revision && ++raysSinceChange > kRaysBeforeGrid) {
    grid.Build(world);
    builtAt = revision;
  }
  return builtAt == revision ? &grid : nullptr;
}

}  // namespace engine
