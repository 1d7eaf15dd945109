#include "engine/physics/ShapeOverlap.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <utility>

namespace engine {

namespace {

bool IsClosedFormShape(int type) {
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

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

// A sphere or capsule as Bullet's convex tests see it: a core segment (a point for a sphere) rounded
// by a radius.
struct Rounded {
  btVector3 p, q;
  btScalar radius;
};

Rounded RoundedOf(const btCollisionObject& o) {
  const btTransform& t = o.getWorldTransform();
  const btCollisionShape* shape = o.getCollisionShape();
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    return {t.getOrigin(), t.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius()};
  const auto* capsule = static_cast<const btCapsuleShape*>(shape);
  const btVector3 half = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
  return {t.getOrigin() - half, t.getOrigin() + half, capsule->getRadius()};
}

// Squared distance between segments p1q1 and p2q2 (either may be a point).
btScalar SegmentsDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  constexpr btScalar kEps = 1e-12f;
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= kEps && e <= kEps) return r.length2();
  if (a <= kEps) {
    t = btMax(btScalar(0), btMin(btScalar(1), f / e));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kEps) {
      s = btMax(btScalar(0), btMin(btScalar(1), -c / a));
    } else {
      const btScalar b = d1.dot(d2), denominator = a * e - b * b;
      s = denominator > kEps ? btMax(btScalar(0), btMin(btScalar(1), (b * f - c * e) / denominator)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btMax(btScalar(0), btMin(btScalar(1), -c / a));
      } else if (t > 1) {
        t = 1;
        s = btMax(btScalar(0), btMin(btScalar(1), (b - c) / a));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from segment ab to the axis-aligned box of half extents h about the origin. The
// distance along the segment is a convex piecewise quadratic whose pieces change where a coordinate
// crosses a face plane: its minimum is at an end, at such a crossing or at a piece's stationary point.
btScalar SegmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& h) {
  const btVector3 d = b - a;
  auto at = [&](btScalar t) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = a[i] + d[i] * t;
      const btScalar out = std::abs(x) - h[i];
      if (out > 0) sum += out * out;
    }
    return sum;
  };
  btScalar cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) continue;
    for (const btScalar plane : {-h[i], h[i]}) {
      const btScalar t = (plane - a[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int k = 1; k < n; ++k)  // at most eight: an insertion sort
    for (int j = k; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  btScalar best = at(0);
  for (int k = 0; k < n; ++k) {
    best = btMin(best, at(cuts[k]));
    if (k + 1 == n) break;
    // The piece between two cuts: the coordinates outside the box there, each against its face.
    const btScalar mid = (cuts[k] + cuts[k + 1]) * 0.5f;
    btScalar num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = a[i] + d[i] * mid;
      if (std::abs(x) <= h[i]) continue;
      const btScalar face = x > 0 ? h[i] : -h[i];
      num += d[i] * (a[i] - face);
      den += d[i] * d[i];
    }
    if (den > 0) best = btMin(best, at(btMax(cuts[k], btMin(cuts[k + 1], -num / den))));
  }
  return best;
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
    const btCollisionObject& round = boxA ? b : a;
    const auto& boxShape = *static_cast<const btBoxShape*>(box.getCollisionShape());
    if (round.getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
      return SphereBoxOverlap(round.getWorldTransform().getOrigin(),
                              static_cast<const btSphereShape*>(round.getCollisionShape())->getRadius(),
                              box.getWorldTransform(), boxShape);
    // A capsule: its core segment against the inner box, rounded by both margins.
    const Rounded r = RoundedOf(round);
    const btTransform& t = box.getWorldTransform();
    const btScalar reach = r.radius + boxShape.getMargin();
    return SegmentBoxDistance2(t.invXform(r.p), t.invXform(r.q), boxShape.getHalfExtentsWithoutMargin()) < reach * reach;
  }
  const Rounded ra = RoundedOf(a), rb = RoundedOf(b);
  const btScalar reach = ra.radius + rb.radius;
  return SegmentsDistance2(ra.p, ra.q, rb.p, rb.q) < reach * reach;
}

}  // namespace engine
