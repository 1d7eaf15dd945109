#include "engine/physics/ShapeOverlap.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace engine {

namespace {

bool IsClosedFormShape(int type) { return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE; }

bool IsIdentity(const btMatrix3x3& m) {
  return m[0][0] == 1 && m[1][1] == 1 && m[2][2] == 1 && m[0][1] == 0 && m[0][2] == 0 && m[1][0] == 0 &&
         m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0;
}

// Separating-axis test on the 15 axes. Boxes that only touch (zero depth on some axis) do not
// overlap, as Bullet's box-box test then yields points of zero distance.
bool BoxesOverlap(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b) {
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  const btMatrix3x3& A = ta.getBasis();
  const btMatrix3x3& B = tb.getBasis();
  if (IsIdentity(A) && IsIdentity(B)) {
    // The common case of unrotated volumes: the edge axes coincide with the face axes.
    return std::abs(d.x()) < a.x() + b.x() && std::abs(d.y()) < a.y() + b.y() && std::abs(d.z()) < a.z() + b.z();
  }
  const btMatrix3x3 R = A.transposeTimes(B);  // B's axes in A's frame, one per column
  const btVector3 t = d * A;                  // the centre offset in A's frame
  btScalar absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) absR[i][j] = std::abs(R[i][j]);
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) >= a[i] + b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2]) return false;
  for (int j = 0; j < 3; ++j) {
    const btScalar proj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::abs(proj) >= b[j] + a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j]) return false;
  }
  // Edge pairs; the small bias keeps nearly parallel edges (a vanishing axis) from separating.
  constexpr btScalar kBias = 1e-5f;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = a[i1] * (absR[i2][j] + kBias) + a[i2] * (absR[i1][j] + kBias);
      const btScalar rb = b[j1] * (absR[i][j2] + kBias) + b[j2] * (absR[i][j1] + kBias);
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) >= ra + rb) return false;
    }
  }
  return true;
}

// Bullet's sphere-box test: the box is its inner box rounded by its margin.
bool SphereBoxOverlap(const btVector3& centre, btScalar radius, const btTransform& box, const btBoxShape& shape) {
  const btVector3& h = shape.getHalfExtentsWithoutMargin();
  const btVector3 p = box.invXform(centre);
  const btVector3 closest(btMax(-h.x(), btMin(h.x(), p.x())), btMax(-h.y(), btMin(h.y(), p.y())),
                          btMax(-h.z(), btMin(h.z(), p.z())));
  const btScalar reach = radius + shape.getMargin();
  return (p - closest).length2() < reach * reach;
}

}  // namespace

bool HasClosedFormOverlap(const btCollisionObject& a, const btCollisionObject& b) {
  return IsClosedFormShape(a.getCollisionShape()->getShapeType()) &&
         IsClosedFormShape(b.getCollisionShape()->getShapeType());
}

bool VolumesOverlap(const btCollisionObject& a, const btCollisionObject& b) {
  const btCollisionShape* sa = a.getCollisionShape();
  const btCollisionShape* sb = b.getCollisionShape();
  const bool boxA = sa->getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool boxB = sb->getShapeType() == BOX_SHAPE_PROXYTYPE;
  if (boxA && boxB)
    return BoxesOverlap(a.getWorldTransform(), static_cast<const btBoxShape*>(sa)->getHalfExtentsWithMargin(),
                        b.getWorldTransform(), static_cast<const btBoxShape*>(sb)->getHalfExtentsWithMargin());
  if (boxA || boxB) {
    const btCollisionObject& box = boxA ? a : b;
    const btCollisionObject& sphere = boxA ? b : a;
    return SphereBoxOverlap(sphere.getWorldTransform().getOrigin(),
                            static_cast<const btSphereShape*>(sphere.getCollisionShape())->getRadius(),
                            box.getWorldTransform(), *static_cast<const btBoxShape*>(box.getCollisionShape()));
  }
  const btScalar reach = static_cast<const btSphereShape*>(sa)->getRadius() + static_cast<const btSphereShape*>(sb)->getRadius();
  return (b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin()).length2() < reach * reach;
}

}  // namespace engine
