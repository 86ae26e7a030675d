#include "tests/support/audio/music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace sonvik::test {
namespace {

// A small linear congruential generator: the same piece on every machine and library. The seed is
// mixed first, since the first outputs of neighbouring states lie close together, and only the
// high bits are used, since the low bits of such a generator repeat with short periods.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(Mix(seed)) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }
  double Uniform() { return (Next() >> 8) / 16777216.0; }  // [0, 1)
  double Between(double low, double high) { return low + (high - low) * Uniform(); }
  int Below(int count) { return static_cast<int>(Uniform() * count); }  // 0 .. count - 1

 private:
  // A finaliser that spreads every bit of the seed over the whole state.
  static uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
  }

  uint32_t state_;
};

constexpr double kPi = std::numbers::pi;
constexpr int kA4 = 69;
constexpr double kA4Hz = 440.0;
constexpr double kNoteLevel = 0.18;
constexpr double kBurstLevel = 0.3;
constexpr double kBurstSeconds = 0.04;
// Partials above this share of the sample rate are left out rather than folded back.
constexpr double kHighestPartial = 0.45;

// The seven-note modes that a piece draws its harmony from, as semitones above the tonic.
constexpr int kModeNotes = 7;
constexpr int kModes[][kModeNotes] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // natural minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian
    {0, 2, 3, 5, 7, 8, 11},  // harmonic minor
    {0, 1, 3, 5, 7, 8, 10},  // phrygian
};

// Chords as steps up the mode from the chord's root.
constexpr int kMostChordSteps = 4;
struct ChordShape {
  int count;
  int steps[kMostChordSteps];
};
constexpr ChordShape kShapes[] = {
    {3, {0, 2, 4}},     // triad
    {4, {0, 2, 4, 6}},  // seventh
    {3, {0, 1, 4}},     // suspended second
    {3, {0, 3, 4}},     // suspended fourth
    {4, {0, 2, 4, 8}},  // added ninth
};
constexpr int kShapeCount = static_cast<int>(std::size(kShapes));
constexpr int kShapesPerPiece = 3;

// What a seed settles once for the whole piece, so that two seeds differ in tuning, tempo,
// timbre and harmony, not only in the order of the same chords.
struct Style {
  double tuning;                // Hz of A4: within a quarter tone of 440
  double beatSeconds;           // a chord lasts one or two beats
  int tonic;                    // MIDI note of the key
  int mode;                     // index into kModes
  int shapes[kShapesPerPiece];  // the chord shapes of the piece, indices into kShapes
  int partials;                 // harmonics of each note
  double rolloff;               // harmonic h sounds at 1 / h^rolloff
  double decay;                 // per second, of the plucked envelope
  double sustain;               // the level the envelope falls towards
  double tremoloDepth;          // each note swells between 1 - depth and 1 + depth
  double burstDecay;            // per second, of the percussion's noise
  bool offBeats;                // the percussion also plays between the beats
};

Style ChooseStyle(Lcg& random) {
  Style style{};
  style.tuning = kA4Hz * std::pow(2.0, random.Between(-50.0, 50.0) / 1200.0);
  style.beatSeconds = random.Between(0.3, 0.7);
  style.tonic = 45 + random.Below(12);
  style.mode = random.Below(static_cast<int>(std::size(kModes)));
  for (int& shape : style.shapes) shape = random.Below(kShapeCount);
  // Enough partials, falling slowly enough, that every band holds some of a chord: a sparse
  // spectrum leaves bands whose energy lies below the rounding of its neighbours'.
  style.partials = 4 + random.Below(4);
  style.rolloff = random.Between(0.6, 1.4);
  style.decay = random.Between(1.5, 4.0);
  style.sustain = random.Between(0.1, 0.3);
  style.tremoloDepth = random.Between(0.3, 0.6);
  style.burstDecay = random.Between(40.0, 90.0);
  style.offBeats = random.Below(2) == 1;
  return style;
}

// The note `step` steps up the mode from the tonic, in MIDI numbers.
int ModeNote(const Style& style, int step) {
  return style.tonic + 12 * (step / kModeNotes) + kModes[style.mode][step % kModeNotes];
}

double NoteHz(const Style& style, int note) {
  return style.tuning * std::pow(2.0, (note - kA4) / 12.0);
}

// How one note sounds over time: a pluck that falls from 1 towards `sustain`, under a tremolo of
// its own. Notes of one chord fall and swell at different rates, so that the energy of each band
// changes in its own way and two pieces do not share the shape of their fingerprints.
struct Envelope {
  double fallPerFrame;
  double sustain;
  double tremoloDepth;
  double tremoloStep;  // radians per frame
  double tremoloPhase;
};

Envelope ChooseEnvelope(const Style& style, int sampleRate, Lcg& random) {
  Envelope envelope{};
  envelope.fallPerFrame = std::exp(-style.decay * random.Between(0.6, 1.6) / sampleRate);
  envelope.sustain = style.sustain;
  envelope.tremoloDepth = style.tremoloDepth;
  envelope.tremoloStep = 2 * kPi * random.Between(2.0, 8.0) / sampleRate;
  envelope.tremoloPhase = random.Uniform() * 2 * kPi;
  return envelope;
}

// A sine from `phase` in steps of `step` radians, as a rotating phasor: no sine per sample.
class Oscillator {
 public:
  Oscillator(double phase, double step)
      : c_(std::cos(phase)),
        s_(std::sin(phase)),
        stepCos_(std::cos(step)),
        stepSin_(std::sin(step)) {}
  double Next() {
    const double value = s_;
    const double c = c_ * stepCos_ - s_ * stepSin_;
    s_ = s_ * stepCos_ + c_ * stepSin_;
    c_ = c;
    return value;
  }

 private:
  double c_;
  double s_;
  double stepCos_;
  double stepSin_;
};

// Adds one note of `hz` to frames `start` to `end` of `mono`.
void AddNote(std::vector<double>& mono, size_t start, size_t end, double hz, double phase,
             const Style& style, const Envelope& envelope, int sampleRate) {
  std::vector<double> note(end - start, 0.0);
  for (int harmonic = 1; harmonic <= style.partials; ++harmonic) {
    const double frequency = hz * harmonic;
    if (frequency >= kHighestPartial * sampleRate) break;
    const double amplitude = 1.0 / std::pow(harmonic, style.rolloff);
    Oscillator partial(phase * harmonic, 2 * kPi * frequency / sampleRate);
    for (double& value : note) value += amplitude * partial.Next();
  }
  Oscillator tremolo(envelope.tremoloPhase, envelope.tremoloStep);
  double falling = 1.0;
  for (size_t i = 0; i < note.size(); ++i) {
    const double level = envelope.sustain + (1.0 - envelope.sustain) * falling;
    const double swell = 1.0 + envelope.tremoloDepth * tremolo.Next();
    mono[start + i] += kNoteLevel * level * swell * note[i];
    falling *= envelope.fallPerFrame;
  }
}

// A short burst of noise from frame `start`.
void AddBurst(std::vector<double>& mono, size_t start, size_t end, const Style& style,
              int sampleRate, Lcg& random) {
  const size_t burstEnd = std::min(end, start + static_cast<size_t>(kBurstSeconds * sampleRate));
  for (size_t i = start; i < burstEnd; ++i) {
    const double t = static_cast<double>(i - start) / sampleRate;
    mono[i] += kBurstLevel * std::exp(-style.burstDecay * t) * (random.Uniform() * 2 - 1);
  }
}

}  // namespace

std::vector<float> MakeMusic(const MusicOptions& options) {
  const auto frames = static_cast<size_t>(options.seconds * options.sampleRate);
  std::vector<double> mono(frames, 0.0);
  Lcg random(options.seed);
  const Style style = ChooseStyle(random);
  // The noise draws as many numbers as the bursts have samples; from a generator of its own it
  // leaves the chords the same at every sample rate.
  Lcg noise(~options.seed);

  const auto beatFrames =
      std::max<size_t>(1, static_cast<size_t>(style.beatSeconds * options.sampleRate));
  for (size_t start = 0; start < frames;) {
    const size_t beats = 1 + static_cast<size_t>(random.Below(2));
    const size_t end = std::min(frames, start + beats * beatFrames);

    // A chord on a degree of the mode, an octave above the key, over its root two octaves lower.
    const int root = random.Below(kModeNotes);
    const ChordShape& shape = kShapes[style.shapes[random.Below(kShapesPerPiece)]];
    int notes[1 + kMostChordSteps] = {ModeNote(style, root) - 12};
    for (int k = 0; k < shape.count; ++k) {
      notes[1 + k] = ModeNote(style, root + shape.steps[k]) + 12;
    }
    for (int k = 0; k <= shape.count; ++k) {
      const Envelope envelope = ChooseEnvelope(style, options.sampleRate, random);
      AddNote(mono, start, end, NoteHz(style, notes[k]), random.Uniform() * 2 * kPi, style,
              envelope, options.sampleRate);
    }

    for (size_t beat = 0; beat < beats; ++beat) {
      const size_t onBeat = start + beat * beatFrames;
      AddBurst(mono, onBeat, end, style, options.sampleRate, noise);
      if (style.offBeats && onBeat + beatFrames / 2 < end) {
        AddBurst(mono, onBeat + beatFrames / 2, end, style, options.sampleRate, noise);
      }
    }
    start = end;
  }

  double peak = 1e-9;
  for (double v : mono) peak = std::max(peak, std::fabs(v));
  std::vector<float> samples(frames * options.channels);
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < options.channels; ++c) {
      samples[i * options.channels + c] = static_cast<float>(mono[i] / peak * options.gain);
    }
  }
  return samples;
}

std::vector<float> MakeTone(double frequency, const MusicOptions& options, double level) {
  const auto frames = static_cast<size_t>(options.seconds * options.sampleRate);
  std::vector<float> samples(frames * options.channels);
  for (size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<float>(
        level * std::sin(2 * kPi * frequency * static_cast<double>(i) / options.sampleRate));
    for (int c = 0; c < options.channels; ++c) samples[i * options.channels + c] = value;
  }
  return samples;
}

std::vector<uint8_t> ToPcm16(const std::vector<float>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const long value = std::lround(std::clamp(samples[i] * 32767.0, -32768.0, 32767.0));
    const auto word = static_cast<uint16_t>(static_cast<int16_t>(value));
    bytes[2 * i] = static_cast<uint8_t>(word & 0xff);
    bytes[2 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
  return bytes;
}

std::vector<uint8_t> ToPcm8(const std::vector<float>& samples) {
  std::vector<uint8_t> bytes(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const long value = std::lround(std::clamp(samples[i] * 127.0, -128.0, 127.0));
    bytes[i] = static_cast<uint8_t>(value + 128);
  }
  return bytes;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              int channels) {
  const std::vector<uint8_t> data = ToPcm16(samples);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  auto put32 = [&](uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return std::fwrite(b, 1, 4, file.get()) == 4;
  };
  auto put16 = [&](uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return std::fwrite(b, 1, 2, file.get()) == 2;
  };
  const auto dataBytes = static_cast<uint32_t>(data.size());
  const auto blockAlign = static_cast<uint16_t>(channels * 2);
  bool ok = std::fwrite("RIFF", 1, 4, file.get()) == 4 && put32(36 + dataBytes) &&
            std::fwrite("WAVEfmt ", 1, 8, file.get()) == 8 && put32(16) && put16(1) &&
            put16(static_cast<uint16_t>(channels)) && put32(static_cast<uint32_t>(sampleRate)) &&
            put32(static_cast<uint32_t>(sampleRate) * blockAlign) && put16(blockAlign) &&
            put16(16) && std::fwrite("data", 1, 4, file.get()) == 4 && put32(dataBytes) &&
            std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
  return std::fclose(file.release()) == 0 && ok;
}

}  // namespace sonvik::test
