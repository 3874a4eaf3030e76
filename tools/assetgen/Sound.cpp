/*
 * Synthesises the game's effects and its looping music as float samples and stores them as WAV or
 * as MP3 made by the external program lame. A recipe adds notes, drums and noise to a stereo bus,
 * and finish turns that bus into limited, normalised samples. Effects then have their edges
 * trimmed and faded, while the music is rotated to a quiet starting frame and marked as a loop.
 * writeSound picks the format by file name extension; a loop bound for MP3 is encoded with extra
 * frames around it, and the header is then edited so that decoders skip them. Noise seeds are
 * fixed, so the order in which drums draw from a shared noise source is part of the result.
 */
#include "Sound.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Handed to posix_spawnp so that the child runs with this process's environment.
extern char** environ;

namespace assetgen {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz. Fractional notes
// work too.
double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// A white-noise source with a fixed seed (xorshift32).
struct Noise {
    // Must start non-zero: xorshift maps 0 to 0, and next() would then return -1 for ever.
    uint32_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2 - 1;
    }
};

// A stereo mix bus that wraps around its end, so that tails of notes near the end of a loop sound at
// its start and the music loops without a click.
struct Bus {
    // Both channels have the same length, one entry per frame; add() and finish() index r by the
    // size of l.
    std::vector<float> l, r;
    bool wrap;
    Bus(size_t frames, bool loop) : l(frames, 0), r(frames, 0), wrap(loop) {}
    // Adds to what is already there, so notes mix in any order. On a bus that does not wrap,
    // frames outside it are dropped, which cuts off a tail that is too long. A wrapping bus needs
    // at least one frame because of the modulo.
    void add(long i, double v, double pan) {
        const long n = static_cast<long>(l.size());
        if (wrap) {
            i %= n;
            // The remainder keeps the sign of i, so a negative frame needs one more length to land
            // inside the bus.
            if (i < 0) i += n;
        } else if (i < 0 || i >= n) {
            return;
        }
        // Equal-power panning: the squares of the gains sum to 1. Pan -1 gives (1, 0), and pan 0
        // gives about 0.707 on both sides, so loudness holds as a sound moves.
        const double gl = std::cos((pan + 1) * kPi / 4), gr = std::sin((pan + 1) * kPi / 4);
        l[static_cast<size_t>(i)] += static_cast<float>(v * gl);
        r[static_cast<size_t>(i)] += static_cast<float>(v * gr);
    }
};

// Level at t seconds: up to 1 over a, down to s over d, held until len, then a straight fall to 0
// over rel. The decay is tested before len, so a note shorter than a + d still finishes its decay,
// and the release then takes over partway down its slope.
double adsr(double t, double len, double a, double d, double s, double rel) {
    if (t < 0) return 0;
    if (t < a) return t / a;
    if (t < a + d) return 1 - (1 - s) * (t - a) / d;
    if (t < len) return s;
    const double k = 1 - (t - len) / rel;
    return k > 0 ? s * k : 0;
}

enum class Wave { Sine, Triangle, Pulse, Pluck, Bell };

// Phase counts cycles, not radians; only its fraction matters. The triangle starts at its peak: p
// = 0 gives 1 and p = 0.5 gives -1.
double osc(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2 * kPi * p);
        case Wave::Triangle: return 4 * std::abs(p - 0.5) - 1;
        case Wave::Pulse:  // a soft pulse: a few odd harmonics
            return (std::sin(2 * kPi * p) + std::sin(6 * kPi * p) / 3 + std::sin(10 * kPi * p) / 5.5) * 0.8;
        case Wave::Pluck: return std::sin(2 * kPi * p) + 0.35 * std::sin(4 * kPi * p) + 0.12 * std::sin(6 * kPi * p);
        case Wave::Bell: return std::sin(2 * kPi * p) + 0.4 * std::sin(2 * kPi * p * 2.76) + 0.2 * std::sin(2 * kPi * p * 5.4);
    }
    return 0;
}

// The recipes fill this by position, so reordering the fields silently changes every sound. The
// attack a, decay d and release rel are in seconds, while s is the sustain level from 0 to 1.
struct NoteSpec {
    double start;  // seconds
    double len;    // seconds
    double midi;
    double gain;
    double pan;
    Wave wave;
    double a, d, s, rel;
    double vibrato = 0;  // semitones
    double glide = 0;    // semitones added at the start, falling to 0 over the attack
};

// Renders a note sample by sample for len plus rel, since the release follows the nominal length.
// A recipe's bus must therefore reach start + len + rel to keep the whole tail.
void note(Bus& bus, const NoteSpec& n) {
    const long i0 = std::lround(n.start * kRate);
    const long count = std::lround((n.len + n.rel) * kRate);
    const double f = midiHz(n.midi);
    double phase = 0;
    for (long k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / kRate;
        double semis = 0;
        // A 5.5 Hz wobble that begins after 0.12 s and reaches full depth at 0.37 s, so short
        // notes stay steady.
        if (n.vibrato > 0 && t > 0.12) semis += n.vibrato * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, (t - 0.12) * 4);
        // The offset shrinks to nothing over twice the attack, and the 1 ms floor avoids a
        // division by zero. The button's glide of -7 with a 2 ms attack starts a fifth low and
        // reaches its pitch after 4 ms.
        if (n.glide != 0) semis += n.glide * std::max(0.0, 1 - t / std::max(0.001, n.a * 2));
        // The phase is accumulated rather than computed as f * t, because the pitch changes during
        // the note and the wave would otherwise jump.
        phase += f * std::pow(2.0, semis / 12) / kRate;
        double env = adsr(t, n.len, n.a, n.d, n.s, n.rel);
        // Struck sounds die away even while held: after 0.175 s, a pluck is down to about 0.35 of
        // its envelope.
        if (n.wave == Wave::Pluck || n.wave == Wave::Bell) env *= std::exp(-t * (n.wave == Wave::Bell ? 3.0 : 6.0));
        bus.add(i0 + k, osc(n.wave, phase) * env * n.gain, n.pan);
    }
}

// A sine whose pitch drops quickly from 135 Hz towards 45 Hz. It stops after 0.3 s, when its level
// has decayed to about 7%.
void kick(Bus& bus, double start, double gain) {
    const long i0 = std::lround(start * kRate);
    double phase = 0;
    for (long k = 0; k < kRate * 3 / 10; ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double f = 45 + 90 * std::exp(-t * 28);
        phase += f / kRate;
        bus.add(i0 + k, std::sin(2 * kPi * phase) * std::exp(-t * 9) * gain, 0);
    }
}

// Takes the noise source by reference, so each hit continues the sequence and sounds slightly
// different. A copy would make all hits identical.
void snare(Bus& bus, double start, double gain, Noise& nz) {
    const long i0 = std::lround(start * kRate);
    double lp = 0;
    for (long k = 0; k < kRate / 5; ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double n = nz.next();
        // lp follows the slow part of the noise; subtracting it below leaves the bright part, to
        // which a 190 Hz tone adds body.
        lp += (n - lp) * 0.5;
        const double v = (n - lp) * std::exp(-t * 22) * 0.8 + std::sin(2 * kPi * 190 * t) * std::exp(-t * 30) * 0.5;
        bus.add(i0 + k, v * gain, 0.1);
    }
}

void hat(Bus& bus, double start, double gain, double pan, Noise& nz) {
    const long i0 = std::lround(start * kRate);
    double prev = 0;
    for (long k = 0; k < kRate / 20; ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double n = nz.next();
        const double hp = n - prev;  // crude high-pass
        prev = n;
        bus.add(i0 + k, hp * std::exp(-t * 70) * gain, pan);
    }
}

// Soft limiter and normalisation to a fixed peak, then interleave.
Pcm finish(const Bus& bus, int channels, double peak) {
    // The tiny floor keeps a silent bus from dividing by zero.
    double m = 1e-9;
    for (size_t i = 0; i < bus.l.size(); ++i) m = std::max({m, std::abs(double(bus.l[i])), std::abs(double(bus.r[i]))});
    // The loudest sample enters tanh at 1.6, and norm below undoes tanh(1.6), about 0.92, so it
    // comes out exactly at peak. Quieter samples are raised relative to it, which is the limiting.
    const double drive = 1.6 / m;
    Pcm p;
    p.channels = channels;
    const double norm = peak / std::tanh(1.6);
    for (size_t i = 0; i < bus.l.size(); ++i) {
        const double l = std::tanh(bus.l[i] * drive) * norm, r = std::tanh(bus.r[i] * drive) * norm;
        if (channels == 1) {
            // A centred sound sits at 0.707 in each channel, so the average is multiplied by the
            // square root of 2 to restore its level.
            p.samples.push_back(static_cast<float>((l + r) * 0.5 * std::sqrt(2.0)));
        } else {
            p.samples.push_back(static_cast<float>(l));
            p.samples.push_back(static_cast<float>(r));
        }
    }
    // The mono fold can exceed the peak: with peak 0.75, two equal channels at 0.75 become 1.06.
    // Scaling again brings the loudest sample back to peak.
    if (channels == 1) {
        double mm = 1e-9;
        for (float s : p.samples) mm = std::max(mm, std::abs(double(s)));
        for (float& s : p.samples) s = static_cast<float>(s * peak / mm);
    }
    return p;
}

// An effect's edges. It starts at its first audible sample (the silence before it is cut), fades in
// over a millisecond from zero, loses the silence after its last audible sample and fades out over
// its last 10 ms, so that it starts at once and ends exactly at zero.
constexpr double kAudibleLevel = 1e-3;  // -60 dBFS
// Lower than the starting threshold, so that a decaying tail is kept longer than a faint lead-in.
constexpr double kSilentLevel = 1e-4;   // -80 dBFS
constexpr double kFadeInSeconds = 0.001;
constexpr double kFadeOutSeconds = 0.01;

// The louder channel decides, so a frame counts as quiet only if both sides are.
double frameLevel(const Pcm& p, size_t frame) {
    double m = 0;
    for (int c = 0; c < p.channels; ++c) m = std::max(m, std::abs(double(p.samples[frame * static_cast<size_t>(p.channels) + static_cast<size_t>(c)])));
    return m;
}

Pcm shapeEdges(Pcm p) {
    const size_t ch = static_cast<size_t>(p.channels);
    const size_t frames = p.samples.size() / ch;
    size_t first = 0;
    while (first < frames && frameLevel(p, first) < kAudibleLevel) ++first;
    size_t end = frames;
    while (end > first && frameLevel(p, end - 1) < kSilentLevel) --end;
    // With no audible frame, first runs to the end and meets end, leaving nothing to fade.
    if (first == end) throw std::runtime_error("a sound effect came out silent");
    p.samples = std::vector<float>(p.samples.begin() + static_cast<long>(first * ch), p.samples.begin() + static_cast<long>(end * ch));
    const size_t n = end - first;
    // Raised cosine: 0 at k = 0, 0.5 halfway, with no corner at either end.
    auto ramp = [](size_t k, size_t len) { return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(k) / static_cast<double>(len)); };
    // 44 frames in and 441 out at this rate, capped at the length of a very short effect.
    const size_t in = std::min(n, static_cast<size_t>(kFadeInSeconds * kRate)), out = std::min(n, static_cast<size_t>(kFadeOutSeconds * kRate));
    for (size_t k = 0; k < in; ++k) {
        for (size_t c = 0; c < ch; ++c) p.samples[k * ch + c] = static_cast<float>(p.samples[k * ch + c] * ramp(k, in));
    }
    for (size_t k = 0; k < out; ++k) {  // k frames before the last one: the last is 0
        const size_t f = n - 1 - k;
        for (size_t c = 0; c < ch; ++c) p.samples[f * ch + c] = static_cast<float>(p.samples[f * ch + c] * ramp(k, out));
    }
    return p;
}

// Turns a loop so that it begins at its quietest frame within `window` seconds before its downbeat
// at frame 0. A looped file starts where it loops: the first play then begins near silence, and the
// seam lies among the last bar's sustained tones, clear of the first beat's drums.
Pcm startLoopQuietly(Pcm p, double window) {
    const size_t ch = static_cast<size_t>(p.channels);
    const size_t frames = p.samples.size() / ch;
    // The window must not exceed the loop, or the unsigned frames - span below would wrap round.
    // The music's 0.04 s is 1764 frames.
    const size_t span = static_cast<size_t>(window * kRate);
    // Frame 0 is the first candidate, and only a strictly quieter frame replaces it; otherwise the
    // loop stays as it is.
    size_t best = 0;
    double bestLevel = frameLevel(p, 0);
    for (size_t f = frames - span; f < frames; ++f) {
        const double level = frameLevel(p, f);
        if (level < bestLevel) {
            best = f;
            bestLevel = level;
        }
    }
    // Rotation loses nothing: the frames from best onwards become a short pickup before the
    // downbeat, and the old end now runs straight into the old start inside the file.
    std::rotate(p.samples.begin(), p.samples.begin() + static_cast<long>(best * ch), p.samples.end());
    // writeSound reads this flag to add the encoder roll and to extend the gapless trim.
    p.loops = true;
    return p;
}

// ---------------------------------------------------------------- the music: a 32 s loop at 120 bpm

Pcm music() {
    const double beat = 0.5;  // seconds
    const int bars = 16;
    // 16 bars of 2 s make 1,411,200 frames. Wrapping is on, so what rings past 32 s sounds at the
    // start.
    Bus bus(static_cast<size_t>(bars * 4 * beat * kRate), true);
    Noise nz{0x5eed1234};
    // C, G, Am, F, four times.
    const int roots[4] = {48, 43, 45, 41};
    // Each chord is voiced close to the one before it; no voice moves by more than 4 semitones,
    // even from F back to C.
    const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
    for (int bar = 0; bar < bars; ++bar) {
        const int c = bar % 4;
        const double t0 = bar * 4 * beat;
        // Bass: root, octave bounce.
        const double bassPat[6][2] = {{0, 0}, {1.5, 12}, {2, 0}, {3, 7}, {3.5, 12}, {3.75, 0}};
        // Pairs of beat and semitones above the root; the C bar plays 48, 60, 48, 55, 60, 48. The
        // final note of the last bar starts at 31.875 s and ends at 32.135 s, so its tail wraps to
        // the first 0.135 s.
        for (const auto& bp : bassPat) {
            note(bus, {t0 + bp[0] * beat, beat * 0.4, static_cast<double>(roots[c] + bp[1]), 0.32,
                       0, Wave::Triangle, 0.005, 0.08, 0.6, 0.06});
        }
        // Soft chord pad.
        for (int k = 0; k < 3; ++k) {
            // 1.9 s held plus a 0.3 s release overlaps the next chord by 0.2 s, which hides the
            // change.
            note(bus, {t0, 4 * beat * 0.95, static_cast<double>(chords[c][k]), 0.05, (k - 1) * 0.5, Wave::Pulse, 0.25,
                       0.3, 0.7, 0.3, 0.08});
        }
        // Arpeggio in eighths.
        const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            // arp picks a chord tone, raised an octave: the C bar runs 72, 76, 79, 76, 72, 79, 76,
            // 79, alternating left and right.
            const int m = chords[c][arp[e]] + 12;
            note(bus, {t0 + e * beat / 2, beat * 0.35, static_cast<double>(m), 0.07, (e % 2 ? 0.45 : -0.45), Wave::Pluck,
                       0.003, 0.1, 0.3, 0.1});
        }
        // Drums.
        kick(bus, t0, 0.55);
        kick(bus, t0 + 2 * beat, 0.5);
        if (bar % 2 == 1) kick(bus, t0 + 2.5 * beat, 0.35);
        // Snares and hats share nz, so adding, removing or reordering a hit changes the noise of
        // all later ones.
        snare(bus, t0 + beat, 0.22, nz);
        snare(bus, t0 + 3 * beat, 0.22, nz);
        for (int e = 0; e < 8; ++e) hat(bus, t0 + e * beat / 2, e % 2 ? 0.05 : 0.08, 0.3, nz);
        if (bar % 4 == 3) hat(bus, t0 + 3.75 * beat, 0.06, -0.3, nz);
    }
    // Lead melody: (beat, length in beats, midi note).
    const double mel[][3] = {
        // A
        {0, 1, 76}, {1, 1, 79}, {2, 0.5, 76}, {2.5, 0.5, 74}, {3, 1, 72},
        {4, 1, 74}, {5, 1, 79}, {6, 1.5, 71}, {7.5, 0.5, 74},
        {8, 1, 72}, {9, 0.5, 76}, {9.5, 0.5, 77}, {10, 1, 79}, {11, 1, 76},
        {12, 1, 77}, {13, 0.5, 76}, {13.5, 0.5, 74}, {14, 2, 72},
        // A'
        {16, 1, 76}, {17, 1, 79}, {18, 0.5, 76}, {18.5, 0.5, 74}, {19, 1, 72},
        {20, 1, 74}, {21, 1, 79}, {22, 1.5, 71}, {23.5, 0.5, 74},
        {24, 1, 72}, {25, 0.5, 76}, {25.5, 0.5, 77}, {26, 1, 79}, {27, 1, 81},
        {28, 1, 77}, {29, 1, 81}, {30, 2, 79},
        // B
        {32, 0.5, 84}, {32.5, 0.5, 83}, {33, 1, 81}, {34, 0.5, 79}, {34.5, 1, 76}, {35.5, 0.5, 79},
        {36, 1, 81}, {37, 0.5, 79}, {37.5, 0.5, 81}, {38, 2, 83},
        {40, 0.5, 84}, {40.5, 0.5, 83}, {41, 1, 81}, {42, 1, 76}, {43, 1, 79},
        {44, 1, 77}, {45, 1, 81}, {46, 2, 79},
        // B'
        {48, 1, 79}, {49, 0.5, 76}, {49.5, 0.5, 79}, {50, 1, 84}, {51, 1, 79},
        {52, 1, 83}, {53, 1, 79}, {54, 1, 74}, {55, 1, 79},
        {56, 1, 76}, {57, 1, 81}, {58, 1, 79}, {59, 1, 76},
        {60, 1, 77}, {61, 1, 74}, {62, 1.5, 74}, {63.5, 0.5, 71},
    };
    // Starts count beats from the top of the loop, 64 in all. Notes sound for 90% of their length
    // to separate repeats, and those of 1.5 beats or more get vibrato.
    for (const auto& m : mel) {
        note(bus, {m[0] * beat, m[1] * beat * 0.9, m[2], 0.16, 0.05, Wave::Pulse, 0.01, 0.12, 0.65, 0.12,
                   m[1] >= 1.5 ? 0.15 : 0.0});
        // A quiet bell an octave up doubles the tune.
        note(bus, {m[0] * beat, m[1] * beat * 0.5, m[2] + 12, 0.035, -0.2, Wave::Bell, 0.002, 0.1, 0.4, 0.2});
    }
    return startLoopQuietly(finish(bus, 2, 0.85), 0.04);
}

// ---------------------------------------------------------------- effects

Pcm button() {
    Bus bus(static_cast<size_t>(0.14 * kRate), false);
    note(bus, {0, 0.03, 81, 0.8, 0, Wave::Sine, 0.002, 0.03, 0.3, 0.08, 0, -7});
    note(bus, {0.01, 0.02, 93, 0.25, 0, Wave::Sine, 0.001, 0.02, 0.2, 0.04});
    return finish(bus, 1, 0.7);
}

Pcm shake() {
    Bus bus(static_cast<size_t>(1.0 * kRate), false);
    Noise nz{77};
    double lp = 0;
    // The filter coefficient opens from 0.08 to 0.32, so the noise brightens as it goes. The
    // envelope starts at about 0.59, peaks near 0.17 s and reaches zero at 0.45 s.
    for (long k = 0; k < kRate * 45 / 100; ++k) {  // a rising swoosh, heard from its first milliseconds
        const double t = static_cast<double>(k) / kRate;
        const double cut = 0.08 + 0.24 * (t / 0.45);
        lp += (nz.next() - lp) * cut;
        const double env = std::sin(kPi * (0.2 + 0.8 * t / 0.45));
        bus.add(k, lp * env * 0.5, -0.6 + 1.2 * t / 0.45);
    }
    const double notes[3] = {84, 88, 91};
    // The three bells enter from 0.3 s, under the end of the swoosh; the last one finishes at 0.91
    // s, inside the 1 s bus.
    for (int i = 0; i < 3; ++i) {
        note(bus, {0.3 + i * 0.08, 0.15, notes[i], 0.35, (i - 1) * 0.4, Wave::Bell, 0.002, 0.1, 0.5, 0.3});
    }
    return finish(bus, 1, 0.75);
}

Pcm endSound() {
    Bus bus(static_cast<size_t>(1.8 * kRate), false);  // the last note's release ends at 1.66 s
    const double notes[4] = {67, 64, 60, 55};
    // Three short falling notes, then a long low one with vibrato, each doubled by a sine an
    // octave below.
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        note(bus, {i * 0.22, last ? 0.6 : 0.18, notes[i], 0.5, 0, Wave::Triangle, 0.01, 0.1, 0.7, last ? 0.4 : 0.08,
                   last ? 0.35 : 0.0, 0});
        note(bus, {i * 0.22, last ? 0.6 : 0.18, notes[i] - 12, 0.25, 0, Wave::Sine, 0.01, 0.1, 0.7, last ? 0.4 : 0.08});
    }
    return finish(bus, 1, 0.75);
}

Pcm notice() {
    Bus bus(static_cast<size_t>(0.6 * kRate), false);
    note(bus, {0, 0.08, 88, 0.5, 0, Wave::Bell, 0.002, 0.05, 0.6, 0.2});
    note(bus, {0.09, 0.12, 95, 0.5, 0, Wave::Bell, 0.002, 0.05, 0.6, 0.3});
    return finish(bus, 1, 0.75);
}

Pcm win() {
    Bus bus(static_cast<size_t>(2.2 * kRate), true);
    bus.wrap = false;
    const double arp[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        note(bus, {i * 0.11, 0.1, arp[i], 0.35, (i - 1.5) * 0.3, Wave::Pulse, 0.005, 0.05, 0.7, 0.06});
        note(bus, {i * 0.11, 0.1, arp[i] + 12, 0.12, 0, Wave::Bell, 0.002, 0.05, 0.5, 0.2});
    }
    // The closing chord ends at 2.0 s (0.5 + 0.9 + 0.6), so the 2.2 s bus holds its full release.
    for (double m : {72.0, 76.0, 79.0, 84.0}) {
        note(bus, {0.5, 0.9, m, 0.18, 0, Wave::Pulse, 0.01, 0.2, 0.75, 0.6, 0.12});
    }
    note(bus, {0.5, 0.6, 48, 0.4, 0, Wave::Triangle, 0.01, 0.2, 0.6, 0.4});
    for (int i = 0; i < 6; ++i) note(bus, {0.55 + i * 0.12, 0.05, 96.0 + (i % 3) * 3, 0.06, (i % 2 ? 0.6 : -0.6), Wave::Bell, 0.001, 0.05, 0.3, 0.2});
    return finish(bus, 2, 0.8);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs a program found through PATH and waits for it. Returns its exit code, or -1 if it could not
// be started, could not be waited for or was ended by a signal. No shell is involved, so paths
// with spaces need no quoting. args must hold at least the program name.
int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // These pointers borrow from args, which must stay unchanged until the spawn returns.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Discards only standard output; error messages from the program still reach the user.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    // Waiting also guarantees that the program has finished writing before its output is read.
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loop is encoded with this many of its own frames before its start and after its end, so that
// the encoder codes the seam as it sounds, music on both sides, instead of a start out of silence and
// an end into silence. The decoder drops them again: they are added to the encoder delay and padding
// that the file's LAME header gives, which a gapless decoder skips.
constexpr size_t kLoopRollFrames = 2048;

Pcm withLoopRoll(const Pcm& p) {
    const size_t ch = static_cast<size_t>(p.channels);
    // The roll is counted in samples here: 2048 stereo frames are 4096 samples.
    const size_t roll = kLoopRollFrames * ch;
    if (p.samples.size() < roll) throw std::runtime_error("a loop shorter than its encoder roll");
    // Copies p for its channel count and flags, then rebuilds the samples as last 2048 frames,
    // whole loop, first 2048 frames. The music grows from 1,411,200 to 1,415,296 frames.
    Pcm out = p;
    out.samples.clear();
    out.samples.insert(out.samples.end(), p.samples.end() - static_cast<long>(roll), p.samples.end());
    out.samples.insert(out.samples.end(), p.samples.begin(), p.samples.end());
    out.samples.insert(out.samples.end(), p.samples.begin(), p.samples.begin() + static_cast<long>(roll));
    return out;
}

// CRC-16 as the LAME header uses it (polynomial 0x8005, reflected, initial value 0).
uint16_t lameCrc(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        // 0xA001 is 0x8005 with its bits reversed, as needed when bits are taken lowest first.
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// Adds frames to the encoder delay and the padding in the LAME header of an MP3 written by lame (its
// first frame: "Info" or "Xing", then the LAME extension) and updates the header's checksum.
void extendGaplessTrim(std::vector<uint8_t>& mp3, unsigned extraDelay, unsigned extraPadding) {
    auto fail = [](const std::string& why) { throw std::runtime_error("MP3 gapless header: " + why); };
    // An MPEG audio frame starts with eleven set bits.
    if (mp3.size() < 4 || mp3[0] != 0xFF || (mp3[1] & 0xE0) != 0xE0) fail("the file does not start with a frame");
    size_t tag = std::string::npos;
    // The tag follows the side information, whose size depends on the MPEG version and channel
    // mode, so it is searched for near the start.
    for (size_t i = 4; i + 4 <= std::min<size_t>(mp3.size(), 64); ++i) {
        if (std::memcmp(&mp3[i], "Info", 4) == 0 || std::memcmp(&mp3[i], "Xing", 4) == 0) {
            tag = i;
            break;
        }
    }
    if (tag == std::string::npos) fail("no Info or Xing tag in the first frame");
    auto be32 = [&](size_t o) { return (uint32_t(mp3[o]) << 24) | (uint32_t(mp3[o + 1]) << 16) | (uint32_t(mp3[o + 2]) << 8) | mp3[o + 3]; };
    const uint32_t flags = be32(tag + 4);
    // The flags tell which optional fields precede the extension: frame count, byte count,
    // 100-byte seek table and quality.
    size_t lame = tag + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    constexpr size_t kCrcAt = 190;  // the checksum covers the frame's bytes before it
    // With the tag at 36 and all four fields present, lame is 36 + 8 + 112 = 156, and 156 + 34 =
    // 190. A 44.1 kHz mono file has its tag at 21 and is refused here, so a loop must be stereo.
    if (lame + 36 > mp3.size() || lame + 34 != kCrcAt || std::memcmp(&mp3[lame], "LAME", 4) != 0) fail("no LAME extension where expected");
    const size_t at = lame + 21;  // 12 bits of delay, 12 bits of padding
    // The two values share the middle byte. Delay 576 and padding 1000 are stored as 24 03 E8 in
    // hex; adding 2048 to each gives 2624 and 3048, stored as A4 0B E8.
    unsigned delay = (unsigned(mp3[at]) << 4) | (mp3[at + 1] >> 4);
    unsigned padding = ((unsigned(mp3[at + 1]) & 0x0F) << 8) | mp3[at + 2];
    delay += extraDelay;
    padding += extraPadding;
    // The limit is 4095, so with a roll of 2048 the encoder's own values may be at most 2047.
    // Raising kLoopRollFrames shrinks that room.
    if (delay > 0xFFF || padding > 0xFFF) fail("the delay or the padding does not fit in 12 bits");
    mp3[at] = static_cast<uint8_t>(delay >> 4);
    mp3[at + 1] = static_cast<uint8_t>(((delay & 0x0F) << 4) | (padding >> 8));
    mp3[at + 2] = static_cast<uint8_t>(padding & 0xFF);
    // Computed after the edit, because the covered bytes include the delay and padding. It is
    // stored high byte first.
    const uint16_t crc = lameCrc(mp3.data(), kCrcAt);
    mp3[kCrcAt] = static_cast<uint8_t>(crc >> 8);
    mp3[kCrcAt + 1] = static_cast<uint8_t>(crc & 0xFF);
}

}  // namespace

// Each name is also the key of a recipe in synthesise, and its extension selects the format in
// writeSound, so a new sound needs a change in both lists.
std::vector<std::string> soundNames() {
    return {"bg_music.mp3", "button.mp3", "shake.mp3", "end.wav", "notice.mp3", "win.mp3"};
}

// The music skips shapeEdges, since its fades would leave an audible dip at the loop's seam.
Pcm synthesise(const std::string& name) {
    if (name == "bg_music.mp3") return music();
    if (name == "button.mp3") return shapeEdges(button());
    if (name == "shake.mp3") return shapeEdges(shake());
    if (name == "end.wav") return shapeEdges(endSound());
    if (name == "notice.mp3") return shapeEdges(notice());
    if (name == "win.mp3") return shapeEdges(win());
    throw std::runtime_error("no recipe for the sound " + name);
}

// Writes a 44-byte header followed by 16-bit little-endian PCM, with channels interleaved as in
// the input.
std::vector<uint8_t> encodeWav(const Pcm& pcm) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(pcm.channels));
    u32(kRate);
    u32(static_cast<uint32_t>(kRate * pcm.channels * 2));
    u16(static_cast<uint16_t>(pcm.channels * 2));
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (float s : pcm.samples) {
        // Clamping keeps the result within -32767 to 32767; a value beyond full scale would
        // otherwise wrap to the opposite sign as 16 bits.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return b;
}

// Lets a caller find out that lame is absent before spending time on synthesis.
void checkEncoder() {
    if (runProgram({"lame", "--version"}) != 0) {
        throw std::runtime_error("the MP3 encoder 'lame' could not be run; install the Debian package lame");
    }
}

void writeSound(Output& out, const std::string& name) {
    const Pcm pcm = synthesise(name);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".wav") {
        out.asset(name, encodeWav(pcm));
        return;
    }
    // The roll goes only into the encoder's input; extendGaplessTrim below must hide the same
    // number of frames.
    const std::vector<uint8_t> wav = encodeWav(pcm.loops ? withLoopRoll(pcm) : pcm);
    // The process id keeps two runs writing to the same directory from overwriting each other's
    // temporary files.
    const std::string tag = "." + std::to_string(::getpid());
    const std::string src = (out.dir() / (name + tag + ".src.wav")).string();
    const std::string dst = (out.dir() / (name + tag + ".enc")).string();
    writeFileAtomic(src, wav);
    std::vector<std::string> args = {"lame", "--silent", "--noreplaygain", "-q", "2"};
    if (pcm.channels == 1) {
        args.insert(args.end(), {"-m", "m", "-b", "96"});
    } else {
        args.insert(args.end(), {"-m", "j", "-b", "160"});
    }
    args.push_back(src);
    args.push_back(dst);
    const int rc = runProgram(args);
    // Removed before the exit code is examined, so the source goes away on success and failure
    // alike.
    std::remove(src.c_str());
    if (rc != 0) {
        std::remove(dst.c_str());
        throw std::runtime_error("lame failed to encode " + name + " (exit " + std::to_string(rc) +
                                 "); is the Debian package lame installed?");
    }
    std::vector<uint8_t> mp3 = readFile(dst);
    // Deleted before the header edit, which can throw, so that a rejected header leaves no
    // temporary file behind.
    std::remove(dst.c_str());
    if (pcm.loops) extendGaplessTrim(mp3, kLoopRollFrames, kLoopRollFrames);
    out.asset(name, mp3);
}

}  // namespace assetgen
