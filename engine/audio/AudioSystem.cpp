#include "engine/audio/AudioBackend.h"

#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

AudioSystem::AudioSystem(Scene& sceneIn, std::unique_ptr<AudioBackend> backendIn)
    : scene(sceneIn), backend(std::move(backendIn)) {
  // A system without a backend would fail on every call; a recording is the harmless stand-in.
  if (!backend) backend = std::make_unique<RecordingAudioBackend>();
}

}  // namespace engine
