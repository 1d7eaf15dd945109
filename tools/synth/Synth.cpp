/*
 * Turns a JSON description of instruments and sounds into mono float samples in two stages.
 * ParseRecipes checks the JSON, reads the instruments first, then the sounds, whose tracks become
 * flat lists of notes timed in seconds. Render mixes a sound's notes into a dry buffer and a send
 * buffer, feeds the send through the echo, and scales the result to the sound's peak. The notes
 * point at the parsed instruments, so the Recipes must outlive any rendering of its sounds.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

namespace synth {
namespace {

using Json = nlohmann::json;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Thrown from any depth of the parsing helpers and caught in ParseRecipes, which hands the message
// to the caller. Messages start with the path to the value, as in "instruments.bell.sustain:
// expected 0..1".
struct Fault {
  std::string message;
};

// A missing key gives the fallback, but a present one of another type is a fault. The contains
// test must come first, since [] on a const Json needs an existing key.
double Number(const Json& obj, const char* key, double fallback, const std::string& where) {
  if (!obj.contains(key)) return fallback;
  if (!obj[key].is_number()) throw Fault{where + "." + key + ": expected a number"};
  return obj[key].get<double>();
}

// Runs before an object's fields are read, so a misspelt key is reported instead of silently
// leaving the fallback in place.
void CheckKeys(const Json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!obj.is_object()) throw Fault{where + ": expected an object"};
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) throw Fault{where + "." + it.key() + ": unknown key"};
  }
}

Wave ParseWave(const Json& j, const std::string& where) {
  const std::string name = j.is_string() ? j.get<std::string>() : "";
  if (name == "sine") return Wave::Sine;
  if (name == "triangle") return Wave::Triangle;
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "noise") return Wave::Noise;
  throw Fault{where + ": expected one of sine, triangle, square, saw, noise"};
}

Instrument ParseInstrument(const Json& j, const std::string& where) {
  CheckKeys(j, {"oscillators", "attack", "decay", "sustain", "release", "lowpass", "highpass", "vibrato"}, where);
  Instrument in;
  in.attack = Number(j, "attack", in.attack, where);
  in.decay = Number(j, "decay", in.decay, where);
  in.sustain = Number(j, "sustain", in.sustain, where);
  in.release = Number(j, "release", in.release, where);
  in.lowpass = Number(j, "lowpass", 0, where);
  in.highpass = Number(j, "highpass", 0, where);
  // Tested after the defaults are filled in. Envelope divides by both times, so these minimums
  // also keep the divisors above zero.
  if (in.attack < 0.001 || in.release < 0.002)
    throw Fault{where + ": attack must be at least 0.001 s and release at least 0.002 s (no clicks)"};
  if (in.sustain < 0 || in.sustain > 1) throw Fault{where + ".sustain: expected 0..1"};
  if (j.contains("vibrato")) {
    const Json& v = j["vibrato"];
    CheckKeys(v, {"rate", "cents", "delay"}, where + ".vibrato");
    in.vibratoRate = Number(v, "rate", 5, where + ".vibrato");
    in.vibratoCents = Number(v, "cents", 0, where + ".vibrato");
    in.vibratoDelay = Number(v, "delay", 0, where + ".vibrato");
  }
  if (!j.contains("oscillators") || !j["oscillators"].is_array() || j["oscillators"].empty())
    throw Fault{where + ".oscillators: expected a non-empty array"};
  for (size_t i = 0; i < j["oscillators"].size(); ++i) {
    const std::string w = where + ".oscillators[" + std::to_string(i) + "]";
    const Json& o = j["oscillators"][i];
    CheckKeys(o, {"wave", "ratio", "detune", "gain", "decay"}, w);
    Oscillator osc;
    osc.wave = ParseWave(o.value("wave", Json("sine")), w + ".wave");
    osc.ratio = Number(o, "ratio", 1, w);
    osc.detuneCents = Number(o, "detune", 0, w);
    osc.gain = Number(o, "gain", 1, w);
    osc.decay = Number(o, "decay", 0, w);
    in.oscillators.push_back(osc);
  }
  return in;
}

// Null, zero and negative numbers all end in the fault. RenderNote relies on a frequency above
// zero, because a glide divides by it.
double Pitch(const Json& j, const std::string& where) {
  if (j.is_number() && j.get<double>() > 0) return j.get<double>();
  if (j.is_string())
    if (auto f = NoteFrequency(j.get<std::string>())) return *f;
  throw Fault{where + ": expected a note name (\"C#5\") or a frequency in Hz"};
}

// "C4 1 E4+G4 0.5 r 2 |": pitch (or chord with '+', or 'r' for a rest) and length in beats.
void ParseSequence(const std::string& text, double startBeat, double gate, double beat, const Note& proto,
                   std::vector<Note>& out, double& endBeat, const std::string& where) {
  std::istringstream in(text);
  std::string token;
  double at = startBeat;
  while (in >> token) {
    if (token == "|") continue;
    std::string len;
    // Tokens come in pairs, so a bar may stand only before a pitch, not between a pitch and its
    // length.
    if (!(in >> len)) throw Fault{where + ": \"" + token + "\" has no length"};
    double beats = 0;
    try {
      beats = std::stod(len);
    } catch (...) {
      throw Fault{where + ": \"" + len + "\" after \"" + token + "\" is not a length in beats"};
    }
    if (beats <= 0) throw Fault{where + ": lengths must be positive"};
    if (token != "r") {
      size_t start = 0;
      // The <= makes a trailing '+' yield an empty last name, which Pitch rejects. "E4+G4" gives
      // two notes with the same start and length.
      while (start <= token.size()) {
        const size_t plus = std::min(token.find('+', start), token.size());
        Note n = proto;
        n.freq = Pitch(Json(token.substr(start, plus - start)), where);
        n.at = at * beat;
        // The gate shortens or lengthens the sounding part only; the next entry still starts after
        // the full beats. At 120 bpm, 1 beat with gate 0.5 sounds for 0.25 s and the next follows
        // at 0.5 s.
        n.len = beats * gate * beat;
        out.push_back(n);
        start = plus + 1;
      }
    }
    at += beats;
  }
  endBeat = at;
}

Sound ParseSound(const Json& j, const std::map<std::string, Instrument>& instruments, const std::string& where) {
  CheckKeys(j, {"name", "peak", "bpm", "loop", "tail", "echo", "tracks"}, where);
  Sound s;
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    throw Fault{where + ".name: expected a sound name"};
  s.name = j["name"].get<std::string>();
  const std::string at = where + "(" + s.name + ")";
  s.peak = Number(j, "peak", s.peak, at);
  if (s.peak <= 0 || s.peak > 0.89) throw Fault{at + ".peak: expected above 0 and at most 0.89 (headroom)"};
  // Without a tempo a beat lasts one second, so lengths in beats can then be read as seconds.
  const double bpm = Number(j, "bpm", 60, at);
  if (bpm <= 0) throw Fault{at + ".bpm: expected a positive tempo"};
  const double beat = 60.0 / bpm;
  if (j.contains("loop")) {
    s.loop = true;
    // A loop's length is fixed here and does not depend on its notes; whatever runs past it is
    // wrapped to the start by RenderNote.
    s.length = Number(j, "loop", 0, at) * beat;
    if (s.length <= 0) throw Fault{at + ".loop: expected the loop length in beats"};
  }
  if (j.contains("echo")) {
    CheckKeys(j["echo"], {"delay", "feedback", "mix"}, at + ".echo");
    s.echo.delay = Number(j["echo"], "delay", 0, at + ".echo") * beat;
    s.echo.feedback = Number(j["echo"], "feedback", 0, at + ".echo");
    s.echo.mix = Number(j["echo"], "mix", 0, at + ".echo");
    // Feedback must stay below 1 or the echoes would never die away.
    if (s.echo.delay <= 0 || s.echo.feedback < 0 || s.echo.feedback > 0.9)
      throw Fault{at + ".echo: expected a positive delay and feedback 0..0.9"};
  }
  if (!j.contains("tracks") || !j["tracks"].is_array()) throw Fault{at + ".tracks: expected an array"};
  double end = 0;
  for (size_t t = 0; t < j["tracks"].size(); ++t) {
    const Json& tr = j["tracks"][t];
    const std::string tw = at + ".tracks[" + std::to_string(t) + "]";
    CheckKeys(tr, {"instrument", "gain", "send", "start", "repeat", "period", "gate", "sequence", "notes"}, tw);
    const std::string instName = tr.value("instrument", std::string());
    auto inst = instruments.find(instName);
    if (inst == instruments.end()) throw Fault{tw + ".instrument: unknown instrument \"" + instName + "\""};
    Note proto;
    // The address of a map entry stays valid while other entries are added, but a copied Recipes
    // would have notes pointing into the map it was copied from.
    proto.instrument = &inst->second;
    proto.gain = Number(tr, "gain", 1, tw);
    proto.send = Number(tr, "send", 0, tw);
    const double start = Number(tr, "start", 0, tw);
    const double gate = Number(tr, "gate", 1, tw);
    const int repeat = static_cast<int>(Number(tr, "repeat", 1, tw));
    if (repeat < 1 || gate <= 0) throw Fault{tw + ": repeat must be at least 1 and gate positive"};
    // One pass of the track, timed from zero; start and the repeats are applied when it is copied
    // into the sound. A track may have both a sequence and notes, and the later end of the two is
    // its length.
    std::vector<Note> once;
    double lengthBeats = 0;
    if (tr.contains("sequence")) {
      if (!tr["sequence"].is_string()) throw Fault{tw + ".sequence: expected text"};
      double endBeat = 0;
      ParseSequence(tr["sequence"].get<std::string>(), 0, gate, beat, proto, once, endBeat, tw + ".sequence");
      lengthBeats = endBeat;
    }
    if (tr.contains("notes")) {
      if (!tr["notes"].is_array()) throw Fault{tw + ".notes: expected an array"};
      for (size_t i = 0; i < tr["notes"].size(); ++i) {
        const Json& nj = tr["notes"][i];
        const std::string nw = tw + ".notes[" + std::to_string(i) + "]";
        CheckKeys(nj, {"at", "len", "pitch", "glide", "gain"}, nw);
        Note n = proto;
        const double atBeat = Number(nj, "at", 0, nw), lenBeat = Number(nj, "len", 0, nw);
        if (lenBeat <= 0 || atBeat < 0) throw Fault{nw + ": expected at >= 0 and len > 0"};
        n.at = atBeat * beat;
        n.len = lenBeat * beat;
        n.freq = Pitch(nj.contains("pitch") ? nj["pitch"] : Json(), nw + ".pitch");
        if (nj.contains("glide")) n.glideTo = Pitch(nj["glide"], nw + ".glide");
        n.gain *= Number(nj, "gain", 1, nw);
        once.push_back(n);
        lengthBeats = std::max(lengthBeats, atBeat + lenBeat);
      }
    }
    // Repeats follow each other after the track's own length unless a period (beats) is given.
    const double period = Number(tr, "period", lengthBeats, tw);
    // This also catches a track with nothing in it, whose length of 0 would be the default period.
    if (period <= 0) throw Fault{tw + ".period: expected a positive number of beats"};
    for (int r = 0; r < repeat; ++r) {
      for (Note n : once) {
        // n is a copy, so each pass shifts the original time. At 120 bpm, with start 2 and period
        // 4, a note at 1 s has its second pass at 1 + (2 + 4) * 0.5 = 4 s.
        n.at += (start + r * period) * beat;
        s.notes.push_back(n);
        end = std::max(end, n.at + n.len + n.instrument->release);
      }
    }
  }
  if (s.notes.empty()) throw Fault{at + ".tracks: no notes"};
  if (!s.loop) {
    double tail = Number(j, "tail", 0, at);
    // Leaves room for the echoes to fall to a thousandth, up to 3 s; a longer given tail wins.
    // Feedback 0.5 needs ceil(9.97) = 10 echoes, so a delay of 0.25 s gives 2.5 s.
    if (s.echo.mix > 0 && s.echo.feedback > 0)
      tail = std::max(tail, std::min(3.0, s.echo.delay * std::ceil(std::log(0.001) / std::log(s.echo.feedback))));
    s.length = end + tail;
  }
  return s;
}

// Band-limiting correction for the jumps of square and saw waves.
double PolyBlep(double t, double dt) {
  // Within one step dt of the wrap, the correction runs from 0 up to 1 just before it and from -1
  // back to 0 after it, so a saw passes through 0 there instead of jumping from 1 to -1.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

double WaveSample(Wave wave, double phase, double dt, uint32_t& noise) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      return 4 * std::abs(phase - 0.5) - 1;
    case Wave::Saw:
      return 2 * phase - 1 - PolyBlep(phase, dt);
    case Wave::Square: {
      double v = phase < 0.5 ? 1 : -1;
      v += PolyBlep(phase, dt);
      // The falling edge at half a cycle is the same correction, shifted by 0.5 and with the
      // opposite sign.
      v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
      return v;
    }
    case Wave::Noise:
      // The generator relies on unsigned wraparound. Its upper 24 bits are scaled to -1 up to just
      // below 1.
      noise = noise * 1664525u + 1013904223u;
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1;
  }
  return 0;
}

// Smooth attack (raised sine), exponential decay to sustain, raised-cosine release to exactly 0.
double Envelope(const Instrument& in, double t, double len) {
  auto gated = [&](double x) {
    if (x < in.attack) {
      const double s = std::sin(std::numbers::pi / 2 * x / in.attack);
      return s * s;
    }
    if (in.decay <= 0) return in.sustain;
    return in.sustain + (1 - in.sustain) * std::exp(-(x - in.attack) / in.decay);
  };
  if (t < len) return gated(t);
  const double r = (t - len) / in.release;
  if (r >= 1) return 0;
  // The release starts from the level reached at len, even in mid-attack, so there is no jump.
  // With an attack of 0.1 s and a length of 0.05 s it fades from 0.5.
  return gated(len) * 0.5 * (1 + std::cos(std::numbers::pi * r));
}

void RenderNote(const Note& n, int rate, std::vector<double>& dry, std::vector<double>& send, bool loop) {
  const Instrument& in = *n.instrument;
  const size_t total = dry.size();
  const size_t first = static_cast<size_t>(std::llround(n.at * rate));
  const size_t count = static_cast<size_t>(std::ceil((n.len + in.release) * rate));
  std::vector<double> phases(in.oscillators.size(), 0.0);
  // Seeding from the start sample gives the same noise on every render, while notes starting at
  // different samples get different noise.
  uint32_t noise = 0x2545F491u ^ static_cast<uint32_t>(first * 2654435761u);
  const double lpA = in.lowpass > 0 ? 1 - std::exp(-kTwoPi * in.lowpass / rate) : 1;
  const double hpA = in.highpass > 0 ? std::exp(-kTwoPi * in.highpass / rate) : 0;
  double lp1 = 0, lp2 = 0, hpIn = 0, hpOut = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t index = first + i;
    // A one-shot is cut at its end. In a loop the tail is added onto the start, going round again
    // if it is longer than the loop.
    if (index >= total) {
      if (!loop) break;
      index %= total;
    }
    const double t = static_cast<double>(i) / rate;
    double freq = n.freq;
    // The glide is even in pitch, not in Hz: from 440 to 880 it is at about 622 halfway. The clamp
    // holds the target through the release.
    if (n.glideTo > 0) freq *= std::pow(n.glideTo / n.freq, std::min(t / n.len, 1.0));
    if (in.vibratoCents > 0 && t > in.vibratoDelay) {
      // The depth grows from zero over 0.3 s, so the vibrato sets in without a jump in pitch.
      const double ramp = std::min(1.0, (t - in.vibratoDelay) / 0.3);
      freq *= std::pow(2.0, ramp * in.vibratoCents * std::sin(kTwoPi * in.vibratoRate * t) / 1200);
    }
    double v = 0;
    for (size_t k = 0; k < in.oscillators.size(); ++k) {
      const Oscillator& o = in.oscillators[k];
      const double f = freq * o.ratio * std::pow(2.0, o.detuneCents / 1200);
      const double dt = std::min(f / rate, 0.5);
      double s = WaveSample(o.wave, phases[k], dt, noise) * o.gain;
      if (o.decay > 0) s *= std::exp(-t / o.decay);
      v += s;
      // The phase is accumulated rather than computed from t, so glides and vibrato bend the wave
      // without breaking it.
      phases[k] = std::fmod(phases[k] + dt, 1.0);
    }
    if (in.lowpass > 0) {
      lp1 += lpA * (v - lp1);
      lp2 += lpA * (lp1 - lp2);
      v = lp2;
    }
    if (in.highpass > 0) {
      hpOut = hpA * (hpOut + v - hpIn);
      hpIn = v;
      v = hpOut;
    }
    // The envelope comes after the filters, so what still rings in them is faded to zero as well.
    v *= Envelope(in, t, n.len) * n.gain;
    dry[index] += v;
    send[index] += v * n.send;
  }
}

}  // namespace

std::optional<double> NoteFrequency(const std::string& name) {
  if (name.size() < 2) return std::nullopt;
  static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kSemitones[letter - 'A'];
  size_t pos = 1;
  if (name[pos] == '#') semitone += 1, ++pos;
  else if (name[pos] == 'b') semitone -= 1, ++pos;
  if (pos >= name.size()) return std::nullopt;
  int octave = 0;
  bool negative = false;
  if (name[pos] == '-') negative = true, ++pos;
  if (pos >= name.size()) return std::nullopt;
  for (; pos < name.size(); ++pos) {
    if (name[pos] < '0' || name[pos] > '9') return std::nullopt;
    octave = octave * 10 + (name[pos] - '0');
  }
  if (negative) octave = -octave;
  const int midi = (octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<Recipes> ParseRecipes(const Json& json, std::string& error) {
  try {
    CheckKeys(json, {"sampleRate", "instruments", "sounds"}, "recipes");
    Recipes r;
    r.sampleRate = static_cast<int>(Number(json, "sampleRate", r.sampleRate, "recipes"));
    if (r.sampleRate < 8000 || r.sampleRate > 96000) throw Fault{"recipes.sampleRate: expected 8000..96000"};
    if (!json.contains("instruments") || !json["instruments"].is_object())
      throw Fault{"recipes.instruments: expected an object of instruments"};
    // Instruments must be complete before the sounds, which look them up by name and keep their
    // addresses.
    for (auto it = json["instruments"].begin(); it != json["instruments"].end(); ++it)
      r.instruments[it.key()] = ParseInstrument(it.value(), "instruments." + it.key());
    if (!json.contains("sounds") || !json["sounds"].is_array()) throw Fault{"recipes.sounds: expected an array"};
    for (size_t i = 0; i < json["sounds"].size(); ++i)
      r.sounds.push_back(ParseSound(json["sounds"][i], r.instruments, "sounds[" + std::to_string(i) + "]"));
    return r;
  } catch (const Fault& f) {
    error = f.message;
    return std::nullopt;
  }
}

std::vector<float> Render(const Sound& sound, int rate) {
  // At least one sample, so the mean below never divides by zero.
  const size_t total = std::max<size_t>(1, static_cast<size_t>(std::llround(sound.length * rate)));
  std::vector<double> dry(total, 0.0), send(total, 0.0);
  for (const Note& n : sound.notes) RenderNote(n, rate, dry, send, sound.loop);

  if (sound.echo.mix > 0) {
    // A feedback delay on the send bus. A loop runs it twice round and keeps the second pass, so
    // the echoes of the end are heard at the start as they would be when the clip repeats.
    const size_t d = std::max<size_t>(1, static_cast<size_t>(std::llround(sound.echo.delay * rate)));
    const int passes = sound.loop ? 2 : 1;
    std::vector<double> line(total * passes, 0.0);
    for (size_t i = 0; i < total * passes; ++i) {
      const double delayed = i >= d ? line[i - d] : 0.0;
      line[i] = send[i % total] + sound.echo.feedback * delayed;
      // Only the delayed signal is added, as the direct sound is already in dry. In a loop of 100
      // samples with a delay of 30, sample 0 gets its echo at i = 100 from line[70].
      if (!sound.loop || i >= total) dry[i % total] += sound.echo.mix * delayed;
    }
  }

  // A constant offset is removed by subtracting the mean: exact for a loop, and for a one-shot the
  // mean of symmetric oscillators under smooth envelopes is tiny, so the ends stay at silence.
  double mean = 0;
  for (double v : dry) mean += v;
  mean /= static_cast<double>(total);
  // Only a loop is shifted. In a one-shot the subtraction would turn the silence at the ends into
  // a step of -mean.
  if (sound.loop)
    for (double& v : dry) v -= mean;
  double peak = 0;
  for (double v : dry) peak = std::max(peak, std::abs(v));
  // Measured after the echo and the shift, so the loudest sample lands on sound.peak. A silent
  // buffer gets scale 0 instead of a division by zero.
  const double scale = peak > 0 ? sound.peak / peak : 0;
  std::vector<float> out(total);
  for (size_t i = 0; i < total; ++i) out[i] = static_cast<float>(dry[i] * scale);
  return out;
}

}  // namespace synth
