#pragma once
// The physics world's broadphase. Private to the physics sources.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

// Bullet's dynamic box trees, one per kind of leaf: resting colliders (static ones), moving ungrouped
// ones, and the trigger volumes of each report group (the id a Bullet object carries as its second
// user index). Trees are walked against each other but a group's tree never against itself: the game
// drops every trigger pair within a group, and on crowded ways such pairs are most of the overlaps.
// Pairs made before their colliders joined one group stay until their boxes part, as in Bullet's own
// broadphase, so pairs held across an id change are still found. Leaves of moving colliders are
// stretched ahead of their motion, so a walking unit is reinserted only every dozen steps or so.
class GroupBroadphase final : public btBroadphaseInterface {
 public:
  GroupBroadphase();
  ~GroupBroadphase() override;
  GroupBroadphase(const GroupBroadphase&) = delete;
  GroupBroadphase& operator=(const GroupBroadphase&) = delete;

  // A leaf is filed by its object's group id and static flag when made; after either changes, Refile
  // files it anew. Its pairs with its old tree stay until their boxes part; pairs its new filing allows
  // are made at the next walk.
  void Refile(btBroadphaseProxy* proxy);

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}
  // Trees held, empty ones waiting for a new id included.
  size_t TreeCount() const { return trees.size(); }

 private:
  struct Leaf;
  static constexpr size_t kResting = 0;
  static constexpr size_t kMoving = 1;
  size_t TreeOf(int group, bool resting);
  void Place(Leaf& leaf, const btDbvtVolume& box);
  void Lift(Leaf& leaf);
  void MarkFresh(Leaf& leaf);
  void Collide(const btDbvtNode* a, const btDbvtNode* b);

  // Leaves live in blocks and are reused last freed first, so the leaves of colliders made together
  // lie together and a walk over many of them stays in few cache lines.
  Leaf* NewLeaf();
  void FreeLeaf(Leaf* leaf);
  struct LeafBlock;
  std::vector<std::unique_ptr<LeafBlock>> leafBlocks;
  std::vector<Leaf*> freeLeaves;

  btHashedOverlappingPairCache pairs;
  std::vector<std::unique_ptr<btDbvt>> trees;  // resting, moving, then one per group in order of appearance
  std::unordered_map<int, size_t> groupTrees;  // group id -> tree
  std::vector<size_t> freeTrees;              // group trees left empty, for the next new id
  std::vector<Leaf*> freshResting;            // resting leaves placed since the last walk
  btAlignedObjectArray<const btDbvtNode*> rayStack;
  int lastId = 0;
};

}  // namespace engine
