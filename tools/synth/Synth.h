#pragma once
// A small additive/subtractive synthesiser for the game's sounds. A recipe file describes
// instruments (oscillators, envelope, filters, vibrato) and sounds (tracks of notes, optional echo,
// optional seamless loop); each sound renders to one mono clip normalised to its peak.
//
// Recipe file: {"sampleRate": Hz, "instruments": {NAME: instrument}, "sounds": [sound]}.
// instrument: {"oscillators": [{"wave": sine|triangle|square|saw|noise, "ratio", "detune" (cents),
//   "gain", "decay" (s)}], "attack", "decay", "sustain", "release", "lowpass", "highpass" (Hz),
//   "vibrato": {"rate", "cents", "delay"}}.
// sound: {"name", "peak" (<= 0.89), "bpm" (default 60, so beats are seconds), "loop" (length in
//   beats: the clip is exactly that long and wraps seamlessly), "tail" (s), "echo": {"delay" (beats),
//   "feedback", "mix"}, "tracks": [track]}.
// track: {"instrument", "gain", "send" (to the echo), "start", "repeat", "period" (beats), "gate",
//   "sequence": "C4 1 E4+G4 0.5 r 2 |" (pitch or chord or rest, then beats), or
//   "notes": [{"at", "len" (beats), "pitch" (name or Hz), "glide" (pitch to slide to), "gain"}]}.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Oscillator {
  Wave wave = Wave::Sine;
  double ratio = 1;        // frequency multiple of the note's pitch
  double detuneCents = 0;
  double gain = 1;
  double decay = 0;        // seconds for this partial to fall by 1/e; 0 keeps it
};

struct Instrument {
  std::vector<Oscillator> oscillators;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.05;  // seconds, level
  double lowpass = 0, highpass = 0;                                // Hz; 0 is off
  double vibratoRate = 0, vibratoCents = 0, vibratoDelay = 0;
};

struct Note {
  double at = 0, len = 0;  // seconds
  double freq = 440, glideTo = 0;
  double gain = 1, send = 0;
  const Instrument* instrument = nullptr;
};

struct Echo {
  double delay = 0, feedback = 0, mix = 0;  // seconds, 0..1, 0..1
};

struct Sound {
  std::string name;
  double peak = 0.7;
  double length = 0;  // seconds; with loop the exact loop length
  bool loop = false;
  Echo echo;
  std::vector<Note> notes;
};

struct Recipes {
  int sampleRate = 22050;
  std::map<std::string, Instrument> instruments;
  std::vector<Sound> sounds;
};

// Reads the recipe file's JSON; on a fault returns none and sets error to "key: message".
std::optional<Recipes> ParseRecipes(const nlohmann::json& json, std::string& error);
// Frequency of a note name such as "A4", "C#5", "Bb3"; none when it is not one.
std::optional<double> NoteFrequency(const std::string& name);
// Renders a sound: mono samples in ±1, peak equal to sound.peak, starting and ending in silence
// (or continuing seamlessly across the end when it loops).
std::vector<float> Render(const Sound& sound, int sampleRate);

}  // namespace synth
