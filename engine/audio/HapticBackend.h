#pragma once
#include <memory>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

// The four pulses of the device's vibrator.
enum class HapticKind { Default, UltraLight, Medium, Heavy };

// Strength (0..1) and length of each pulse on a rumble device.
struct HapticPulse {
  float strength;
  int milliseconds;
};
HapticPulse PulseFor(HapticKind kind);

// Where vibration goes: the device's haptic feedback, or a recording for headless runs.
class HapticBackend {
 public:
  virtual ~HapticBackend() = default;
  virtual void Pulse(HapticKind kind) = 0;
};

// The headless backend: writes each pulse down with its game time.
class RecordingHapticBackend : public HapticBackend {
 public:
  struct Entry {
    HapticKind kind;
    double time;
  };
  explicit RecordingHapticBackend(const Scene* scene = nullptr) : scene(scene) {}
  void Pulse(HapticKind kind) override { pulses.push_back({kind, scene ? scene->GetTime().time : 0.0}); }
  const std::vector<Entry>& Pulses() const { return pulses; }
  void Clear() { pulses.clear(); }

 private:
  const Scene* scene;
  std::vector<Entry> pulses;
};

// The scene's vibration output, found with Scene::GetSystem<HapticSystem>().
class HapticSystem : public SceneSystem {
 public:
  explicit HapticSystem(std::unique_ptr<HapticBackend> backend)
      : backend(backend ? std::move(backend) : std::make_unique<RecordingHapticBackend>()) {}
  void Pulse(HapticKind kind) { backend->Pulse(kind); }
  HapticBackend& Backend() { return *backend; }
  // For a platform whose vibrator is not SDL's (the browser's).
  void SetBackend(std::unique_ptr<HapticBackend> replacement) {
    if (replacement) backend = std::move(replacement);
  }
  template <class T>
  T* BackendAs() {
    return dynamic_cast<T*>(backend.get());
  }

 private:
  std::unique_ptr<HapticBackend> backend;
};

}  // namespace engine
