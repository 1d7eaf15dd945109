#pragma once

class btCollisionObject;

namespace engine {

// Whether the overlap of two collision objects can be decided in closed form (boxes, spheres, capsules).
bool HasClosedFormOverlap(const btCollisionObject& a, const btCollisionObject& b);
// Whether the two volumes overlap with positive depth, as Bullet's box-box, sphere-box, sphere-sphere
// and convex (capsule) tests would find a contact point of negative distance. Only for pairs that
// HasClosedFormOverlap accepts.
bool VolumesOverlap(const btCollisionObject& a, const btCollisionObject& b);

}  // namespace engine
