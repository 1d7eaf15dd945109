/*
 * Runs a particle effect on the CPU, from emission to fading out. Update hands the frame time to
 * Simulate, which emits first and then ages and moves the living particles, new ones included.
 * Particles are added only in Emit, which takes them from the scene's shared budget; each removal
 * must give back the same number, or the pool shrinks for every other system.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RendererList.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

void ParticleSystem::Awake() {
  // Seeded from the object's handle: different systems differ, the same run repeats exactly.
  random.Seed(0x9e3779b97f4a7c15ULL ^ GetHandle().index);
}

void ParticleSystem::OnEnable() {
  RendererList::Of(GetScene()).Add(*this);
  // The flag makes this happen once, so disabling and enabling the object again does not restart
  // the effect.
  if (playOnAwake && !playedOnAwake) {
    playedOnAwake = true;
    Play();
  }
}

void ParticleSystem::OnDisable() { if (auto* list = RendererList::Find(GetScene())) list->Remove(*this); }

void ParticleSystem::Play() {
  if (emitting) return;
  emitting = true;
  elapsed = 0;
  emitDebt = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  emitting = false;
  if (!clear) return;
  // The size has to be read before clear() empties the vector.
  budget.Give(particles.size());
  particles.clear();
}

void ParticleSystem::Emit(int count) {
  const Transform& t = GetTransform();
  const Vec3 origin = t.Position();
  const Quat rotation = t.Rotation();
  const float spread = glm::clamp(spreadAngle, 0.0f, 180.0f) * kDegToRad;
  const int room = std::max(0, maxParticles - static_cast<int>(particles.size()));
  count = std::min(count, room);
  if (count <= 0) return;
  if (!budget.HasPool()) budget = BudgetShare(GetScene().Budget(kBudgetName, kMaxParticlesAlive));
  // The scene's pool may grant fewer than asked for, so the loop must use the returned count.
  count = static_cast<int>(budget.TakeUpTo(static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i) {
    // Uniform over the spherical cap of the cone.
    const float cosTheta = 1 - random.Value() * (1 - std::cos(spread));
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random.Range(0.0f, 2 * 3.14159265358979f);
    const Vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = rotation * local * startSpeed;
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles.push_back(p);
  }
}

size_t ParticleSystem::MostAliveOfOnePlay() const {
  const double cap = std::clamp(maxParticles, 0, kMaxParticles);
  const double lifetime = std::max(startLifetime, 1e-3f);
  const double burst = std::max(burstCount, 0);
  const double rate = std::clamp(rateOverTime, 0.0f, kMaxRateOverTime);
  const bool loops = looping && duration > 0;
  const double emitSeconds = loops ? lifetime : std::min<double>(std::max(duration, 0.0f), lifetime);
  // Counts the bursts alive together: lifetime 2.5 and duration 1 give floor(2.5) + 1 = 3, so
  // bursts of 10 hold 30 particles, before the rate's share and the cap.
  const double bursts = loops ? std::floor(lifetime / duration) + 1 : 1;
  return static_cast<size_t>(std::min(cap, burst * bursts + std::ceil(rate * emitSeconds)));
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0)) return;
  if (emitting) {
    // A single play emits only for what is left of its duration: with 0.01 s left, a 0.016 s frame
    // counts as 0.01.
    const float emitTime = looping ? dt : glm::clamp(duration - elapsed, 0.0f, dt);
    elapsed += dt;
    if (rateOverTime > 0) {
      // Bounded by the cap, so an authored rate of any size cannot overflow the count.
      const float cap = static_cast<float>(std::max(0, maxParticles));
      emitDebt = std::min(emitDebt + rateOverTime * emitTime, cap);
      const int n = static_cast<int>(emitDebt);
      // The fraction is carried over: 25 per second at steps of 0.02 s adds 0.5 a step, so one
      // particle comes every second step.
      emitDebt -= static_cast<float>(n);
      Emit(n);
    }
    if (elapsed >= duration) {
      if (looping && duration > 0) {
        // Keeps the overshoot so the loop holds its rhythm: 1.05 s into a duration of 1 goes on
        // from 0.05.
        elapsed = std::fmod(elapsed, duration);
        Emit(burstCount);
      } else {
        emitting = false;
      }
    }
  }
  const Vec3 gravity(0, -kGravity * gravityModifier, 0);
  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one is still simulated in
      // this step. The order of particles is not kept.
      p = particles.back();
      particles.pop_back();
      budget.Give(1);
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    // Worked out from startColor each time, so the fade does not compound: a quarter through its
    // life, a particle has 0.75 of the starting alpha.
    p.color.w = startColor.w * (1 - p.age / p.lifetime);
    ++i;
  }
}

void ParticleSystem::Update() { Simulate(GetScene().GetTime().deltaTime); }

}  // namespace engine
