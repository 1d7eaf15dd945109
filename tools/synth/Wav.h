#pragma once
#include <string>
#include <vector>

namespace synth {

// Writes mono samples (full scale is ±1) as 16-bit PCM WAV; false when the file cannot be written.
// The file appears complete or not at all: it is written beside the target and renamed.
bool WriteWav16(const std::string& file, const std::vector<float>& samples, int sampleRate);

}  // namespace synth
