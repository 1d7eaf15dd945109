/*
 * Converts between Euler degrees and quaternions and builds look rotations, with angles brought
 * into [0, 360) on the way out.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace engine {
namespace {
float NormaliseDegrees(float degrees) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative rounds up to
  // exactly 360, which the last check turns into 0.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quat EulerToQuat(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 QuatToEuler(const Quat& rotation) {
  // R = Ry * Rx * Rz; glm matrices are column-major, so R[row][col] is m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  const float r12 = m[2][1];
  // Rounding can push the sine just past 1, where asin would give NaN.
  const float sx = glm::clamp(-r12, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // looking straight up or down: z folds into y
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(NormaliseDegrees(glm::degrees(x)), NormaliseDegrees(glm::degrees(y)),
              NormaliseDegrees(glm::degrees(z)));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  // Written as a negated test so that a NaN length also gives the identity.
  if (!(len > 1e-6f)) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 u = up;
  // An up almost parallel to f spans no plane with it, so another axis replaces it.
  if (std::fabs(glm::dot(glm::normalize(up), f)) > 0.9999f) u = std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  return glm::quatLookAtLH(f, u);
}

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace engine
