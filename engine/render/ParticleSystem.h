#pragma once
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Budget.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/render/MaterialSlot.h"

namespace engine {

// CPU particles in world space, drawn as camera-facing quads. Play emits burstCount at once and then
// rateOverTime per second for duration seconds (again and again when looping). Particles move in a
// cone of spreadAngle degrees around the object's up axis (180: every direction), fall with
// gravityModifier × 9.81 and fade out over their lifetime. Simulation is state, so it runs headless.
class ParticleSystem final : public Component {
 public:
  struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    Color color{1, 1, 1, 1};
  };

  // A system's own cap, the most any file may ask for: the shipped effects burst 16 and keep at most
  // the default 1000; every instance of a template holds its systems' particles.
  static constexpr int kMaxParticles = 2000;
  // Emission per second: more than the cap per frame at 60 frames a second would only be cut.
  static constexpr float kMaxRateOverTime = kMaxParticles * 60.0f;
  // Particles alive across every system of a scene; emission waits while the scene holds this many.
  // Each costs its simulation and a quad of the particle pass: a frame of 20,000 takes about 2 ms of
  // work, while every effect the game plays at once (a capture's debris with a dozen stage bursts)
  // holds a few hundred.
  static constexpr size_t kMaxParticlesAlive = 20000;
  // The scene's pool of particles alive.
  static constexpr const char* kBudgetName = "particles";

  int burstCount = 10;
  float rateOverTime = 0;
  float duration = 1;
  bool looping = false;
  bool playOnAwake = false;
  float startLifetime = 1;
  float startSpeed = 2;
  float startSize = 0.1f;
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0;
  float spreadAngle = 30;
  int maxParticles = 1000;

  // Starts emitting (burst first). While it is still emitting, Play does nothing; after the emission
  // ended it starts again, keeping the particles that are still alive.
  void Play();
  // Ends emission; with clear, the living particles go too.
  void Stop(bool clear = false);
  // Emitting, or any particle still alive.
  bool IsPlaying() const { return emitting || !particles.empty(); }
  bool IsEmitting() const { return emitting; }
  // Adds count particles now (capped by maxParticles and by the scene's particle budget).
  void Emit(int count);
  // Advances the simulation; the frame tick calls it with the frame time.
  void Simulate(float deltaTime);
  // The most particles one play of it holds at once, within its cap: the burst and what its rate
  // emits within a particle's lifetime; looping, every burst whose particles still live.
  size_t MostAliveOfOnePlay() const;

  const std::vector<Particle>& Particles() const { return particles; }

  const Material* CurrentMaterial() const { return material.Current(); }
  void SetSharedMaterial(std::shared_ptr<const Material> value) { material.SetShared(std::move(value)); }
  // The particle renderer's material (its own copy): "_Color" × "_TintColor" × startColor.
  Material& GetMaterial() { return material.Instance(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(FieldList<ParticleSystem>& f);

 private:
  std::vector<Particle> particles;
  // This system's live particles in the scene's budget.
  BudgetShare budget;
  MaterialSlot material;
  // Its own generator: effects must not move the game's random sequence.
  Random random;
  float elapsed = 0;
  float emitDebt = 0;
  bool emitting = false;
  bool playedOnAwake = false;
};

}  // namespace engine
