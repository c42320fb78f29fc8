/*
 * Synthesises the game's sound effects additively and packs them as WAV bytes. Each effect builds
 * a Voice, a fixed-length float buffer, by mixing tones and filtered noise bursts at chosen start
 * times. add() then moves the samples out, normalise() sets their loudness and fades the ends, and
 * the result is appended with its name. wavBytes() turns one sample vector into a 16-bit mono PCM
 * file at kSampleRate. Every part comes from fixed parameters and seeds, with no randomness, so
 * each run gives the same samples.
 */
#include "sounds.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kTau = 6.283185307179586;

class Voice {
public:
    // Length is fixed here in samples, e.g. 0.16 s gives 7056; tones and noise that would run past
    // the end are cut off.
    explicit Voice(double seconds) : _s(int(seconds * kSampleRate), 0.0f) {}
    // Moves the buffer out and leaves the Voice empty, so it is called once, in add(), after all
    // parts are mixed in.
    QVector<float> take() { return std::move(_s); }

    // A tone with attack and exponential decay; harmonics give it a bell or pluck colour.
    void tone(double at, double freq, double len, double amp, double decay = 6.0,
              std::initializer_list<double> harmonics = {1.0}, double glideTo = 0)
    {
        const int start = int(at * kSampleRate);
        const int n = int(len * kSampleRate);
        // Each harmonic keeps its own phase and advances it every sample, so a gliding frequency
        // stays continuous; only the first 8 harmonics are used.
        double phase[8] = {};
        for (int i = 0; i < n && start + i < _s.size(); ++i) {
            const double t = double(i) / kSampleRate;
            // Exponential glide from freq to glideTo over the tone's length, e.g. 180 to 90 Hz
            // over 0.08 s is about 127 Hz at 0.04 s.
            const double f = glideTo > 0 ? freq * std::pow(glideTo / freq, t / len) : freq;
            // A 12 ms linear attack and a 20 ms linear release stop clicks at the ends; the
            // release reaches zero exactly at len.
            const double attack = std::min(1.0, t / 0.012);
            const double release = std::min(1.0, (len - t) / 0.02);
            const double env = attack * release * std::exp(-decay * t);
            double v = 0;
            int k = 0;
            for (const double h : harmonics) {
                // Harmonic k sounds at (k+1) times the base frequency, weighted by its entry in
                // the list; a 0 entry leaves that partial silent.
                phase[k] += kTau * f * (k + 1) / kSampleRate;
                v += h * std::sin(phase[k]);
                if (++k == 8)
                    break;
            }
            _s[start + i] += float(amp * env * v);
        }
    }

    // Filtered noise: a click, a rattle or a whoosh.
    void noise(double at, double len, double amp, double decay, double lowpass, std::uint32_t seed,
               double sweepTo = 0)
    {
        const int start = int(at * kSampleRate);
        const int n = int(len * kSampleRate);
        // A xorshift generator; the seed must be nonzero, because zero stays zero and the burst
        // would be silent.
        std::uint32_t s = seed;
        double lp = 0, lp2 = 0;
        for (int i = 0; i < n && start + i < _s.size(); ++i) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const double white = (s & 0xFFFF) / 32768.0 - 1.0;
            const double t = double(i) / kSampleRate;
            const double cutoff = sweepTo > 0 ? lowpass * std::pow(sweepTo / lowpass, t / len) : lowpass;
            // One-pole low-pass coefficient from the cutoff, e.g. 6000 Hz at 44100 Hz gives a ≈
            // 0.575; the cutoff itself may sweep exponentially like a tone's glide.
            const double a = 1.0 - std::exp(-kTau * cutoff / kSampleRate);
            // Two filter stages in series; the output takes the first stage minus half the second,
            // shaped by a 3 ms attack and a 10 ms release.
            lp += a * (white - lp);
            lp2 += a * (lp - lp2);
            const double attack = std::min(1.0, t / 0.003);
            const double release = std::min(1.0, (len - t) / 0.01);
            _s[start + i] += float(amp * attack * release * std::exp(-decay * t) * (lp - 0.5 * lp2));
        }
    }

private:
    QVector<float> _s;
};

double note(int semitonesFromA4)
{
    // Equal-tempered pitch from A4 = 440 Hz, e.g. note(3) ≈ 523.3 Hz and note(12) = 880 Hz.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Scales to an RMS of about -18 dBFS without letting the peak pass -3 dBFS (headroom for the MP3 encoder),
// and fades the ends.
QVector<float> normalise(QVector<float> s)
{
    double sum = 0, peak = 0;
    for (const float v : s) {
        sum += double(v) * v;
        peak = std::max(peak, double(std::abs(v)));
    }
    // Empty or silent input comes back unchanged, which also keeps rms and peak from being divided
    // by zero.
    if (s.isEmpty() || peak <= 0)
        return s;
    const double rms = std::sqrt(sum / s.size());
    const double targetRms = std::pow(10.0, -18.0 / 20.0);
    const double peakLimit = std::pow(10.0, -3.0 / 20.0);
    // The smaller gain wins, e.g. rms 0.3 and peak 0.9 give min(0.126/0.3, 0.708/0.9) = min(0.42,
    // 0.79) = 0.42, so the RMS target applies.
    const double gain = std::min(targetRms / rms, peakLimit / peak);
    // Fade length is 5 ms (220 samples) but at most a quarter of the sound, so short sounds keep
    // their middle half at full gain.
    const int fade = std::min<int>(s.size() / 4, kSampleRate / 200);
    for (int i = 0; i < s.size(); ++i) {
        double g = gain;
        if (i < fade)
            g *= double(i) / fade;
        if (i >= s.size() - fade)
            g *= double(s.size() - 1 - i) / fade;
        s[i] = float(s[i] * g);
    }
    return s;
}

} // namespace

QVector<SoundEffect> synthesiseSounds()
{
    QVector<SoundEffect> out;
    // The Voice is taken by value and moved in, so each block's Voice hands its samples over to
    // the list.
    auto add = [&out](const char* name, Voice v) {
        out.append({QString::fromLatin1(name), normalise(v.take())});
    };
    const std::initializer_list<double> bell = {1.0, 0.5, 0.25, 0.12};
    const std::initializer_list<double> soft = {1.0, 0.2};

    { // A card snapped over: a short bright noise burst falling in pitch, with a low thump.
        Voice v(0.16);
        v.noise(0.0, 0.12, 1.0, 30, 6000, 17, 1500);
        v.tone(0.0, 180, 0.08, 0.35, 40, soft, 90);
        add("card_flip", std::move(v));
    }
    { // Activation: a rising sparkle.
        Voice v(0.7);
        const int steps[] = {0, 4, 7, 12, 16};
        for (int i = 0; i < 5; ++i)
            v.tone(i * 0.06, note(3 + steps[i]), 0.45, 0.4, 7, bell);
        v.noise(0.0, 0.35, 0.12, 8, 9000, 5);
        add("activate", std::move(v));
    }
    { // Game start: a short three-note fanfare.
        Voice v(0.9);
        v.tone(0.0, note(-2), 0.22, 0.5, 3, {1.0, 0.6, 0.3, 0.2});
        v.tone(0.18, note(2), 0.22, 0.5, 3, {1.0, 0.6, 0.3, 0.2});
        v.tone(0.36, note(5), 0.5, 0.55, 3, {1.0, 0.6, 0.3, 0.2});
        add("start", std::move(v));
    }
    { // Win: a major arpeggio into a held chord.
        Voice v(1.5);
        const int steps[] = {0, 4, 7, 12};
        for (int i = 0; i < 4; ++i)
            v.tone(i * 0.12, note(3 + steps[i]), 0.5, 0.45, 4, bell);
        for (const int s : {0, 4, 7, 12})
            v.tone(0.5, note(3 + s), 0.95, 0.25, 2.5, bell);
        add("win", std::move(v));
    }
    { // Lost: a slow falling minor line.
        Voice v(1.2);
        const int steps[] = {7, 3, 0, -5};
        for (int i = 0; i < 4; ++i)
            v.tone(i * 0.22, note(steps[i]), 0.45, 0.45, 3, soft);
        add("lose", std::move(v));
    }
    { // Dice: a rattle of small knocks slowing down.
        Voice v(0.7);
        double t = 0.0;
        // Each knock starts later than the last by a growing gap, 35 ms plus 12 ms per step, with
        // quieter noise and its own seed, so the rattle slows and fades.
        for (int i = 0; i < 9; ++i) {
            v.noise(t, 0.05, 0.9 - i * 0.06, 60, 3500, 100 + i);
            v.tone(t, 600 + 90 * (i % 3), 0.04, 0.25, 80, soft);
            t += 0.035 + i * 0.012;
        }
        add("dice", std::move(v));
    }
    { // Someone's turn: a soft two-tone bell.
        Voice v(0.6);
        v.tone(0.0, note(0), 0.5, 0.4, 5, bell);
        v.tone(0.12, note(5), 0.45, 0.35, 5, bell);
        add("turn", std::move(v));
    }
    { // My turn: brighter, three rising tones.
        Voice v(0.7);
        v.tone(0.0, note(7), 0.4, 0.4, 6, bell);
        v.tone(0.1, note(11), 0.4, 0.4, 6, bell);
        v.tone(0.2, note(14), 0.5, 0.45, 5, bell);
        add("my_turn", std::move(v));
    }
    { // Swap: a whoosh rising then falling.
        Voice v(0.4);
        v.noise(0.0, 0.2, 0.8, 2, 800, 9, 5000);
        v.noise(0.18, 0.2, 0.8, 8, 5000, 10, 700);
        add("swap", std::move(v));
    }
    { // Popup: a round pop.
        Voice v(0.2);
        v.tone(0.0, 900, 0.16, 0.8, 18, soft, 380);
        add("popup", std::move(v));
    }
    { // Sad: two slow falling notes with a slight bend.
        Voice v(0.9);
        v.tone(0.0, note(-2), 0.4, 0.45, 3, soft, note(-3));
        v.tone(0.35, note(-7), 0.5, 0.45, 3, soft, note(-8));
        add("sad", std::move(v));
    }
    { // Countdown tick: two wooden clicks.
        Voice v(0.26);
        for (const double at : {0.0, 0.13}) {
            v.tone(at, 1800, 0.05, 0.6, 90, {1.0, 0.3});
            v.noise(at, 0.03, 0.4, 120, 7000, 33);
        }
        add("ticktick", std::move(v));
    }
    { // Chat message: a gentle blip.
        Voice v(0.25);
        v.tone(0.0, note(12), 0.1, 0.5, 20, soft);
        v.tone(0.08, note(19), 0.15, 0.45, 18, soft);
        add("message", std::move(v));
    }
    { // A friend came online: two rising notes.
        Voice v(0.4);
        v.tone(0.0, note(4), 0.2, 0.45, 8, bell);
        v.tone(0.12, note(11), 0.28, 0.45, 7, bell);
        add("online", std::move(v));
    }
    { // Warning: two low buzzy beeps.
        Voice v(0.55);
        v.tone(0.0, 330, 0.18, 0.45, 2, {1.0, 0.5, 0.33, 0.25, 0.2});
        v.tone(0.26, 330, 0.2, 0.45, 2, {1.0, 0.5, 0.33, 0.25, 0.2});
        add("warning_sound", std::move(v));
    }
    { // Chime: a single ringing bell.
        Voice v(1.0);
        v.tone(0.0, note(15), 0.95, 0.5, 3.5, {1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12});
        v.tone(0.0, note(22), 0.7, 0.2, 5, soft);
        add("chime", std::move(v));
    }
    return out;
}

QByteArray wavBytes(const QVector<float>& samples)
{
    QByteArray out;
    auto u32 = [&out](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const std::uint32_t dataBytes = std::uint32_t(samples.size()) * 2;
    out.append("RIFF", 4);
    // The RIFF size counts everything after these 8 bytes: the 36 header bytes that follow plus
    // the sample data, at two bytes per sample.
    u32(36 + dataBytes);
    out.append("WAVEfmt ", 8);
    // A 16-byte fmt chunk: PCM (1), one channel, the sample rate, a byte rate of 2 per sample,
    // block align 2 and 16 bits.
    u32(16);
    u16(1);
    u16(1);
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (const float v : samples) {
        // Clamps to [-1, 1] and rounds, e.g. 0.5 becomes 16384; negatives go through int16 so
        // their two's-complement bits are written.
        const int s = int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        u16(std::uint16_t(std::int16_t(s)));
    }
    return out;
}
