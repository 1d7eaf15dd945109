#include "engine/physics/GroupBroadphase.h"

#include <new>

namespace engine {

namespace {

// How far a moved leaf reaches past its box: on every side, and ahead along each axis it moves (in half
// sizes). A warrior then leaves its leaf every dozen steps or so instead of every few: with thousands
// walking, reinsertion in the tree was most of the broadphase's cost, the few more pairs of the longer
// leaves far less.
constexpr btScalar kLeafMargin = btScalar(0.05);
constexpr btScalar kLeafPrediction = btScalar(3.0);

const btCollisionObject& ObjectOf(const btBroadphaseProxy& proxy) {
  return *static_cast<const btCollisionObject*>(proxy.m_clientObject);
}

struct PairMaker final : btDbvt::ICollide {
  btOverlappingPairCache* cache;
  explicit PairMaker(btOverlappingPairCache* c) : cache(c) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    cache->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data), static_cast<btBroadphaseProxy*>(b->data));
  }
};

struct RayVisitor final : btDbvt::ICollide {
  btBroadphaseRayCallback& callback;
  explicit RayVisitor(btBroadphaseRayCallback& c) : callback(c) {}
  void Process(const btDbvtNode* leaf) override { callback.process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
};

struct BoxVisitor final : btDbvt::ICollide {
  btBroadphaseAabbCallback& callback;
  explicit BoxVisitor(btBroadphaseAabbCallback& c) : callback(c) {}
  void Process(const btDbvtNode* leaf) override { callback.process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
};

}  // namespace

struct GroupBroadphase::Leaf final : btBroadphaseProxy {
  btDbvtNode* node = nullptr;
  btDbvtVolume fat;  // the node's volume, kept beside the box so a resync need not visit the tree
  size_t tree = 0;
  int group = 0;         // the id it is filed under
  int freshIndex = -1;   // its place among the fresh resting leaves, if there
  Leaf(const btVector3& lo, const btVector3& hi, void* object, int group, int mask)
      : btBroadphaseProxy(lo, hi, object, group, mask) {}
};

struct GroupBroadphase::LeafBlock {
  static constexpr size_t kLeaves = 256;
  alignas(Leaf) unsigned char bytes[kLeaves][sizeof(Leaf)];
};

GroupBroadphase::Leaf* GroupBroadphase::NewLeaf() {
  if (freeLeaves.empty()) {
    leafBlocks.push_back(std::make_unique<LeafBlock>());
    LeafBlock& block = *leafBlocks.back();
    // Handed out from the front of the block.
    for (size_t i = LeafBlock::kLeaves; i-- > 0;) freeLeaves.push_back(reinterpret_cast<Leaf*>(block.bytes[i]));
  }
  Leaf* leaf = freeLeaves.back();
  freeLeaves.pop_back();
  return leaf;
}

void GroupBroadphase::FreeLeaf(Leaf* leaf) {
  leaf->~Leaf();
  freeLeaves.push_back(leaf);
}

GroupBroadphase::GroupBroadphase() {
  trees.push_back(std::make_unique<btDbvt>());
  trees.push_back(std::make_unique<btDbvt>());
}

GroupBroadphase::~GroupBroadphase() = default;

size_t GroupBroadphase::TreeOf(int group, bool resting) {
  if (group == 0) return resting ? kResting : kMoving;
  auto found = groupTrees.find(group);
  if (found != groupTrees.end()) return found->second;
  size_t tree = trees.size();
  if (freeTrees.empty()) {
    trees.push_back(std::make_unique<btDbvt>());
  } else {
    tree = freeTrees.back();
    freeTrees.pop_back();
  }
  groupTrees.emplace(group, tree);
  return tree;
}

void GroupBroadphase::Place(Leaf& leaf, const btDbvtVolume& box) {
  const btCollisionObject& o = ObjectOf(leaf);
  leaf.group = o.getUserIndex2();
  leaf.tree = TreeOf(leaf.group, o.isStaticObject());
  leaf.node = trees[leaf.tree]->insert(box, &leaf);
  leaf.fat = box;
  if (leaf.tree == kResting) MarkFresh(leaf);
}

void GroupBroadphase::Lift(Leaf& leaf) {
  btDbvt& tree = *trees[leaf.tree];
  tree.remove(leaf.node);
  leaf.node = nullptr;
  if (leaf.freshIndex >= 0) {
    Leaf* last = freshResting.back();
    freshResting[static_cast<size_t>(leaf.freshIndex)] = last;
    last->freshIndex = leaf.freshIndex;
    freshResting.pop_back();
    leaf.freshIndex = -1;
  }
  // A group's tree goes with its last leaf, so ids handed out over a long run do not pile up trees.
  if (leaf.group != 0 && tree.m_leaves == 0) {
    groupTrees.erase(leaf.group);
    freeTrees.push_back(leaf.tree);
  }
}

void GroupBroadphase::MarkFresh(Leaf& leaf) {
  if (leaf.freshIndex >= 0) return;
  leaf.freshIndex = static_cast<int>(freshResting.size());
  freshResting.push_back(&leaf);
}

btBroadphaseProxy* GroupBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* /*dispatcher*/) {
  auto* leaf = new (NewLeaf()) Leaf(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  // Bullet orders a pair's two objects by these ids, so they follow creation order as in its own broadphase.
  leaf->m_uniqueId = ++lastId;
  Place(*leaf, btDbvtVolume::FromMM(aabbMin, aabbMax));
  return leaf;
}

void GroupBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* leaf = static_cast<Leaf*>(proxy);
  Lift(*leaf);
  pairs.removeOverlappingPairsContainingProxy(leaf, dispatcher);
  FreeLeaf(leaf);
}

void GroupBroadphase::Refile(btBroadphaseProxy* proxy) {
  auto* leaf = static_cast<Leaf*>(proxy);
  const btCollisionObject& o = ObjectOf(*leaf);
  const int group = o.getUserIndex2();
  if (group == leaf->group && (group != 0 || o.isStaticObject() == (leaf->tree == kResting))) return;
  Lift(*leaf);
  Place(*leaf, btDbvtVolume::FromMM(leaf->m_aabbMin, leaf->m_aabbMax));
}

void GroupBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* /*dispatcher*/) {
  auto* leaf = static_cast<Leaf*>(proxy);
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  const btVector3 lastMin = leaf->m_aabbMin, lastSize = leaf->m_aabbMax - leaf->m_aabbMin;
  leaf->m_aabbMin = aabbMin;
  leaf->m_aabbMax = aabbMax;
  if (leaf->fat.Contain(box)) return;  // still inside its leaf: the tree is not touched
  btDbvt& tree = *trees[leaf->tree];
  if (Intersect(leaf->fat, box)) {
    btVector3 ahead = lastSize / 2 * kLeafPrediction;
    const btVector3 delta = aabbMin - lastMin;
    for (int i = 0; i < 3; ++i) ahead[i] = delta[i] > 0 ? ahead[i] : delta[i] < 0 ? -ahead[i] : 0;
    tree.update(leaf->node, box, ahead, kLeafMargin);
  } else {
    tree.update(leaf->node, box);
  }
  leaf->fat = leaf->node->volume;
  if (leaf->tree == kResting) MarkFresh(*leaf);
}

void GroupBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void GroupBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
  RayVisitor visitor(rayCallback);
  for (const auto& tree : trees)
    tree->rayTestInternal(tree->m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                          rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack, visitor);
}

void GroupBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  BoxVisitor visitor(callback);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (const auto& tree : trees) tree->collideTV(tree->m_root, box, visitor);
}

void GroupBroadphase::Collide(const btDbvtNode* a, const btDbvtNode* b) {
  if (!a || !b) return;
  PairMaker maker(&pairs);
  trees[kMoving]->collideTTpersistentStack(a, b, maker);
}

void GroupBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  const btDbvtNode* resting = trees[kResting]->m_root;
  // Resting leaves meet each other only when one was placed; every other tree is walked each step.
  for (Leaf* leaf : freshResting) {
    Collide(resting, leaf->node);
    leaf->freshIndex = -1;
  }
  freshResting.clear();
  for (size_t i = kMoving; i < trees.size(); ++i) {
    const btDbvtNode* root = trees[i]->m_root;
    Collide(root, resting);
    if (i == kMoving) Collide(root, root);
    for (size_t j = i + 1; j < trees.size(); ++j) Collide(root, trees[j]->m_root);
  }

  // Pairs whose leaves no longer overlap leave the cache, and their manifolds with them.
  struct Parted final : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
      return !Intersect(static_cast<const Leaf*>(pair.m_pProxy0)->fat, static_cast<const Leaf*>(pair.m_pProxy1)->fat);
    }
  } parted;
  pairs.processAllOverlappingPairs(&parted, dispatcher);

  for (const auto& tree : trees) tree->optimizeIncremental(1);
}

void GroupBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  bool any = false;
  for (const auto& tree : trees) {
    if (!tree->m_root) continue;
    if (any)
      Merge(bounds, tree->m_root->volume, bounds);
    else
      bounds = tree->m_root->volume;
    any = true;
  }
  aabbMin = bounds.Mins();
  aabbMax = bounds.Maxs();
}

}  // namespace engine
