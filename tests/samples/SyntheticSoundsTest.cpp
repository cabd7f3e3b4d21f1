/*
 * Checks the synthetic piano set made by tesk::makeSyntheticNote, makeSyntheticHammer and
 * makeSyntheticPedal. The note recipe is evaluated again here in plain double-precision form,
 * keyPosition through referenceNote, and each fast buffer must stay within one step of it.
 * Spectrum then measures the main sine of each partial, isolated by mainSines and
 * Blackman-weighted, to test which partials sound, where they sit and how loud they are. Hammers
 * and pedals are checked through the timing of their zero crossings against a falling-frequency
 * phase law, and a hash of the whole set pins every stored step.
 */
#include "samples/AttackTransient.h"
#include "samples/SyntheticSounds.h"

#include "support/MagnitudeSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

// ---- The recipe, written out the plain way: one frame, one partial at a time. ----

double keyPosition(int note)
{
    // Gives 0 at note 21 and 1 at note 108, clamped outside that range; note 60 gives 39/87 ≈
    // 0.448.
    return std::clamp((note - 21) / 87.0, 0.0, 1.0);
}

double fundamental(int note)
{
    // Equal temperament from 440 Hz at note 69; note 60 gives about 261.6 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

double inharmonicity(int note)
{
    // Grows from 9e-5 at note 21 to about 9e-5 × e^3.9 ≈ 4.4e-3 at note 108, so the high notes
    // stretch most.
    return 9.0e-5 * std::exp(3.9 * keyPosition(note));
}

double stretchedPartial(int note, int h)
{
    // Partial h sits above h times the fundamental by the factor sqrt(1 + B h²).
    return fundamental(note) * h * std::sqrt(1.0 + inharmonicity(note) * h * h);
}

// Partials that sound: capped by count, then cut where the stretched frequency reaches 21600 Hz.
int soundingPartials(int note, int layer)
{
    // Layer 2 allows ten partials and every other layer seven.
    const int cap = layer == 2 ? 10 : 7;
    // The count is also limited to the plain harmonics that fit under 20160 Hz, with at least one;
    // note 105 at 3520 Hz gets floor(5.73) = 5.
    const int count = std::max(1, std::min(int(std::floor(20160.0 / fundamental(note))), cap));
    int h = 1;
    // Stops at the first partial whose stretched frequency reaches 21600 Hz, so h - 1 partials
    // sound.
    while (h <= count && stretchedPartial(note, h) < 21600.0)
        ++h;
    return h - 1;
}

double partialDb(int note, int layer, int h)
{
    const bool soft = layer == 1;
    // Bass lift is 1 at note 21 and 0 from note 54 up, and is added only to partials 2 to 4; note
    // 21's hard partial 2 sits at -13.5 + 8.5 = -5 dB.
    const double b = std::max((54 - note) / 33.0, 0.0);
    switch (h)
    {
        case 1: return 0.0;
        case 2: return (soft ? -20.5 : -13.5) + 8.5 * b;
        case 3: return (soft ? -37.0 : -24.5) + 11.0 * b;
        case 4: return (soft ? -48.0 : -34.0) + 10.0 * b;
        // From partial 5 on, the level falls by a fixed step per partial from partial 4's unlifted
        // level, more steeply for the soft layer.
        default: return soft ? -48.0 - 11.5 * (h - 4) : -34.0 - 8.2 * (h - 4);
    }
}

double envelope(int note, int layer, int h, double t)
{
    const double k = keyPosition(note);
    const int e = h - 1;
    // The long and short decay times shrink up the keyboard and with partial index e, within their
    // clamps; note 21's fundamental gets 4.8 s and 1.1 s.
    const double tauL = std::clamp((4.8 - 2.8 * k) / (1.0 + 0.32 * e), 0.35, 5.2);
    const double tauS = std::clamp((1.1 - 0.65 * k) / (1.0 + 0.45 * e), 0.08, 1.4);
    // Rise time is 8.5 ms for layer 1 and 5 ms otherwise at the fundamental, shorter for higher
    // partials.
    const double tauA = (layer == 1 ? 0.0085 : 0.005) / (1.0 + 0.15 * e);
    // The rise multiplies a two-stage decay: 38% fades with the short time and 62% with the long
    // one.
    return (1.0 - std::exp(-t / tauA)) * (0.38 * std::exp(-t / tauS) + 0.62 * std::exp(-t / tauL));
}

int noteLength(int note)
{
    // Gives 3.2 s at note 21 and 2.0 s at note 108, 153600 and 96000 frames; note 60 gives 2.662 s
    // × 48000 = 127779 after truncation.
    return int((3.2 - 1.2 * keyPosition(note)) * rate);
}

struct Stereo
{
    std::vector<int> left, right;
};

Stereo referenceNote(int note, int layer)
{
    const int n = noteLength(note);
    std::vector<float> left(size_t(n), 0.0f), right(size_t(n), 0.0f);
    // Each partial is a pair of sines, the second slightly detuned and started at the opposite
    // phase offset. Each channel takes one sine fully and the other at 0.9, mirrored between left
    // and right.
    for (int h = 1; h <= soundingPartials(note, layer); ++h)
    {
        const auto a = float(std::pow(10.0, partialDb(note, layer, h) / 20.0));
        const double omega = 2.0 * pi * stretchedPartial(note, h) / rate;
        const double omega2 = omega * 1.0006644867215873;
        const double phi = 1.17 * h;
        for (int i = 0; i < n; ++i)
        {
            const auto e = float(envelope(note, layer, h, i / rate));
            const auto p = float(std::sin(omega * i + phi));
            const auto q = float(std::sin(omega2 * i - phi));
            left[size_t(i)] += 0.5f * (p + 0.9f * q) * e * a;
            right[size_t(i)] += 0.5f * (q + 0.9f * p) * e * a;
        }
    }
    // The knock's level is 0.065 for layer 1 and 0.115 otherwise, lowered by up to 35% at the top
    // key. Only the first attackTransientLength frames, or fewer for a shorter note, receive it.
    const auto g = float((layer == 1 ? 0.065 : 0.115) * (1.0 - 0.35 * keyPosition(note)));
    for (int i = 0; i < std::min(n, tesk::attackTransientLength); ++i)
    {
        left[size_t(i)] += g * float(tesk::attackTransientLeft(i)) / 32767.0f;
        right[size_t(i)] += g * float(tesk::attackTransientRight(i)) / 32767.0f;
    }
    // Starting at 1e-6 keeps a silent sum from dividing by zero.
    float peak = 1.0e-6f;
    for (int i = 0; i < n; ++i)
        peak = std::max({ peak, std::abs(left[size_t(i)]), std::abs(right[size_t(i)]) });
    // Scales the louder channel's peak to exactly 32767; the clamp keeps rounding from passing
    // ±32767.
    const float scale = 32767.0f / peak;
    Stereo out{ std::vector<int>(size_t(n)), std::vector<int>(size_t(n)) };
    for (int i = 0; i < n; ++i)
    {
        out.left[size_t(i)] = int(std::clamp(std::round(scale * left[size_t(i)]), -32767.0f, 32767.0f));
        out.right[size_t(i)] = int(std::clamp(std::round(scale * right[size_t(i)]), -32767.0f, 32767.0f));
    }
    return out;
}

// ---- Measuring. ----

int largestMagnitude(const tesk::SampleBuffer& b)
{
    int largest = 0;
    for (size_t i = 0; i < b.left.size(); ++i)
        largest = std::max({ largest, std::abs(int(b.left[i])), std::abs(int(b.right[i])) });
    return largest;
}

// The main sine of every partial alone: left = 0.5 (p + 0.9 q), right = 0.5 (q + 0.9 p), so
// left - 0.9 right = 0.095 p. Taken after the attack knock.
constexpr int analysisStart = tesk::attackTransientLength;
// 2^15 frames, about 0.68 s; mainSines needs the note to hold analysisStart + 32768 frames.
constexpr int analysisLength = 32768;

std::vector<double> blackmanWeighted(const std::vector<double>& x)
{
    std::vector<double> out(x.size());
    const double n = double(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = x[i] * (0.42 - 0.5 * std::cos(2.0 * pi * i / n) + 0.08 * std::cos(4.0 * pi * i / n));
    return out;
}

std::vector<double> mainSines(const tesk::SampleBuffer& b)
{
    std::vector<double> x(analysisLength);
    for (int i = 0; i < analysisLength; ++i)
        x[size_t(i)] = b.left[size_t(analysisStart + i)] - 0.9 * b.right[size_t(analysisStart + i)];
    return blackmanWeighted(x);
}

struct Spectrum
{
    // Four times the analysis length, so binHz gives 48000 / 131072 ≈ 0.366 Hz per bin.
    static constexpr size_t size = 4 * analysisLength;
    std::vector<double> magnitude;

    explicit Spectrum(const tesk::SampleBuffer& b) : magnitude(tesk::test::magnitudeSpectrum(mainSines(b), size)) {}

    static double binHz() { return rate / double(size); }
    // Rounds to the nearest bin and clamps to the last one, so a range that ends above the
    // spectrum stays in bounds.
    size_t bin(double hz) const { return std::min(size_t(hz / binHz() + 0.5), magnitude.size() - 1); }

    // Frequency of the strongest bin between two frequencies, refined by a parabola through its neighbours.
    double peakHz(double from, double to) const
    {
        // Scans from the lower edge; on a tie the lower bin stays best.
        size_t best = bin(from);
        for (size_t i = bin(from); i <= bin(to); ++i)
            if (magnitude[i] > magnitude[best])
                best = i;
        // Needs a neighbour on each side of best. For a true local maximum the parabola through
        // the log magnitudes moves the peak by at most half a bin.
        const double l = std::log(magnitude[best - 1]), c = std::log(magnitude[best]),
                     r = std::log(magnitude[best + 1]);
        return (double(best) + 0.5 * (l - r) / (l - 2.0 * c + r)) * binHz();
    }

    double strongestNear(double hz, double halfWidthHz) const
    {
        double best = 0.0;
        // Both end bins are included.
        for (size_t i = bin(hz - halfWidthHz); i <= bin(hz + halfWidthHz); ++i)
            best = std::max(best, magnitude[i]);
        return best;
    }

    // The quantisation noise around a frequency: the median bin of a 400 Hz neighbourhood.
    double floorNear(double hz) const
    {
        // The lower edge is clamped at 0 Hz. The range spans about 1092 bins, so the few bins of a
        // partial's own peak hardly move the median.
        std::vector<double> around(magnitude.begin() + long(bin(std::max(hz - 200.0, 0.0))),
                                   magnitude.begin() + long(bin(hz + 200.0)));
        // nth_element on a copy puts the median in place without sorting the whole range.
        std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
        return around[around.size() / 2];
    }
};

// ---- Notes. ----

TEST(SyntheticNote, LengthGainAndLevelFollowTheKey)
{
    struct Case
    {
        int note, layer, frames;
        float gain;
    };
    // Notes 5 and 120 lie outside 21..108: their length clamps to the end keys, but rootNote keeps
    // the value asked for. Gain is 0.72 per 32767 for layer 1 and 0.92 per 32767 otherwise.
    const Case cases[] = {
        { 21, 1, 153600, 0.72f / 32767.0f }, { 21, 2, 153600, 0.92f / 32767.0f },
        { 60, 1, 127779, 0.72f / 32767.0f }, { 60, 3, 127779, 0.92f / 32767.0f },
        { 108, 2, 96000, 0.92f / 32767.0f }, { 120, 1, 96000, 0.72f / 32767.0f },
        { 5, 2, 153600, 0.92f / 32767.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " layer " << c.layer);
        const auto b = tesk::makeSyntheticNote(c.note, c.layer);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->numSamples, c.frames);
        EXPECT_EQ(b->left.size(), size_t(c.frames));
        EXPECT_EQ(b->right.size(), size_t(c.frames));
        EXPECT_EQ(b->sampleRate, 48000.0);
        EXPECT_EQ(b->rootNote, c.note);
        EXPECT_EQ(b->gain, c.gain);
        // Each note is normalised so its loudest step is exactly 32767.
        EXPECT_EQ(largestMagnitude(*b), 32767);
    }
}

TEST(SyntheticNote, StaysWithinOneStepOfThePlainEvaluation)
{
    // The longest note with the most partials, the middle, the partial cut and the top.
    const std::pair<int, int> cases[] = { { 21, 2 }, { 60, 1 }, { 99, 2 }, { 108, 1 } };
    for (const auto& [note, layer] : cases)
    {
        SCOPED_TRACE(testing::Message() << "note " << note << " layer " << layer);
        const auto fast = tesk::makeSyntheticNote(note, layer);
        const auto plain = referenceNote(note, layer);
        ASSERT_EQ(size_t(fast->numSamples), plain.left.size());
        int worst = 0;
        for (size_t i = 0; i < plain.left.size(); ++i)
            worst = std::max({ worst, std::abs(fast->left[i] - plain.left[i]),
                               std::abs(fast->right[i] - plain.right[i]) });
        // The worst frame over both channels decides, not an average.
        EXPECT_LE(worst, 1);
    }
}

TEST(SyntheticNote, IdenticalCallsGiveIdenticalBuffers)
{
    const auto first = tesk::makeSyntheticNote(45, 2), second = tesk::makeSyntheticNote(45, 2);
    // The pointers differ, so each call makes a new buffer, yet the contents are equal.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->left, second->left);
    EXPECT_EQ(first->right, second->right);
    EXPECT_EQ(first->gain, second->gain);
}

TEST(SyntheticNote, SoundsExactlyTheExpectedPartials)
{
    struct Case
    {
        int note, layer, partials;
    };
    // Caps of 7 and 10, the budget of 20160 Hz (105, 108), the 21600 Hz cut (99 hard: its
    // eighth partial would sit at 21.7 kHz), and layer 3 taking the cap of 7.
    const Case cases[] = { { 21, 1, 7 }, { 21, 2, 10 }, { 21, 3, 7 }, { 60, 2, 10 }, { 99, 1, 7 },
                           { 99, 2, 7 }, { 105, 1, 5 }, { 105, 2, 5 }, { 108, 1, 4 }, { 108, 2, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " layer " << c.layer);
        ASSERT_EQ(soundingPartials(c.note, c.layer), c.partials); // the table above is the recipe's
        const Spectrum spectrum(*tesk::makeSyntheticNote(c.note, c.layer));
        for (int h = 1; h <= c.partials + 1; ++h)
        {
            const double hz = stretchedPartial(c.note, h);
            // Stops before frequencies near the 24000 Hz Nyquist limit.
            if (hz > 23000.0)
                break;
            // Compares the peak within ±3 Hz with the median floor: a sounding partial must stand
            // more than 15 times above it, and the first partial past the count less than 5 times.
            const double ratio = spectrum.strongestNear(hz, 3.0) / spectrum.floorNear(hz);
            if (h <= c.partials)
                EXPECT_GT(ratio, 15.0) << "partial " << h << " at " << hz << " Hz is missing";
            else
                EXPECT_LT(ratio, 5.0) << "partial " << h << " at " << hz << " Hz should not sound";
        }
    }
}

TEST(SyntheticNote, PartialsSitAtTheirStretchedFrequencies)
{
    const std::pair<int, int> cases[] = { { 108, 2 }, { 96, 2 }, { 60, 2 }, { 33, 1 } };
    for (const auto& [note, layer] : cases)
    {
        SCOPED_TRACE(testing::Message() << "note " << note << " layer " << layer);
        const Spectrum spectrum(*tesk::makeSyntheticNote(note, layer));
        for (int h = 1; h <= soundingPartials(note, layer); ++h)
        {
            // Searched from the plain harmonic (or, high up, from midway to the partial below) to
            // midway to the partial above.
            const double harmonic = fundamental(note) * h, stretched = stretchedPartial(note, h);
            const double below = h > 1 ? stretchedPartial(note, h - 1) : 0.0;
            // The 2 Hz margin leaves bins below a peak at the plain harmonic, which peakHz needs
            // for its neighbours.
            const double from = std::min(harmonic, 0.5 * (below + stretched)) - 2.0;
            const double to = 0.5 * (stretched + stretchedPartial(note, h + 1));
            // 0.3 Hz is less than one 0.366 Hz bin, so the test relies on the parabola refinement.
            EXPECT_NEAR(spectrum.peakHz(from, to), stretched, 0.3)
                << "partial " << h << ", harmonic would be " << harmonic;
        }
    }
}

// Level of partial h relative to the fundamental, as measured, and as the recipe's levels and
// envelopes give it over the same window.
TEST(SyntheticNote, PartialLevelsIncludeTheBassLift)
{
    const std::pair<int, int> cases[] = { { 21, 1 }, { 21, 2 }, { 33, 1 }, { 45, 2 }, { 54, 1 }, { 72, 2 } };
    for (const auto& [note, layer] : cases)
    {
        SCOPED_TRACE(testing::Message() << "note " << note << " layer " << layer);
        const auto buffer = tesk::makeSyntheticNote(note, layer);
        const auto x = mainSines(*buffer);
        std::vector<double> window(analysisLength, 1.0);
        window = blackmanWeighted(window);

        // A single-frequency DFT of the windowed main sines at the partial's stretched frequency.
        auto measured = [&](int h) {
            const double omega = 2.0 * pi * stretchedPartial(note, h) / rate;
            std::complex<double> sum;
            for (int i = 0; i < analysisLength; ++i)
                sum += x[size_t(i)] * std::polar(1.0, -omega * i);
            return std::abs(sum);
        };
        // The recipe's amplitude times the window-weighted envelope over the same frames: what the
        // DFT gives for this partial, apart from a factor shared by all partials.
        auto expected = [&](int h) {
            double weight = 0.0;
            for (int i = 0; i < analysisLength; ++i)
                weight += window[size_t(i)] * envelope(note, layer, h, (analysisStart + i) / rate);
            return std::pow(10.0, partialDb(note, layer, h) / 20.0) * weight;
        };

        // Levels are taken relative to the fundamental, so the normalisation scale and the 0.095
        // factor cancel.
        const double fundamentalMeasured = measured(1), fundamentalExpected = expected(1);
        // Only partials 2 to 4, which carry the bass lift; notes with fewer partials stop earlier.
        for (int h = 2; h <= std::min(4, soundingPartials(note, layer)); ++h)
        {
            const double measuredDb = 20.0 * std::log10(measured(h) / fundamentalMeasured);
            const double expectedDb = 20.0 * std::log10(expected(h) / fundamentalExpected);
            EXPECT_NEAR(measuredDb, expectedDb, 0.3) << "partial " << h;
        }
    }
}

// ---- Hammers and pedals. ----

// Every sign change after `from` (while the sound is still clearly above the rounding) must fall
// where the phase law puts a multiple of pi.
void expectCrossingsFollow(const std::vector<int16_t>& v, int from, double (*phaseAt)(double, double),
                           double omega)
{
    constexpr int audible = 100;
    constexpr size_t neighbourhood = 100;
    int checked = 0;
    for (size_t i = size_t(from) + 1; i < v.size(); ++i)
    {
        // Zero counts as positive, so a 0 followed by a negative step counts as a crossing.
        if ((v[i - 1] < 0) == (v[i] < 0))
            continue;
        const auto first = v.begin() + long(i - std::min(i, neighbourhood));
        const auto last = v.begin() + long(std::min(v.size(), i + neighbourhood));
        // Skips crossings where the largest step within ±100 frames is under 100, since there
        // rounding rather than the tone decides the sign.
        if (std::abs(int(*std::max_element(first, last, [](int a, int b) { return std::abs(a) < std::abs(b); })))
            < audible)
            continue;
        // Linear interpolation of the crossing, then the phase there.
        const double frame = double(i - 1) + double(v[i - 1]) / double(v[i - 1] - v[i]);
        const double phase = phaseAt(omega, frame / rate);
        // Within 0.03 rad of the nearest multiple of pi.
        EXPECT_NEAR(phase, pi * std::round(phase / pi), 0.03) << "crossing near frame " << i;
        ++checked;
    }
    // Requires at least three checked crossings, so a buffer with no audible crossings does not
    // pass.
    EXPECT_GE(checked, 3);
}

double hammerPhase(double omega, double t)
{
    // The frequency starts at omega and falls as the e^(-7t) factor takes over.
    return omega * t * std::exp(-7.0 * t);
}

double pedalPhase(double omega, double t)
{
    // The same law with a slower fall, e^(-4t).
    return omega * t * std::exp(-4.0 * t);
}

TEST(SyntheticHammer, FallingThumpWithTheKnockOnTop)
{
    for (int hammer = 1; hammer <= 3; ++hammer)
    {
        SCOPED_TRACE(testing::Message() << "hammer " << hammer);
        const auto b = tesk::makeSyntheticHammer(hammer);
        // 8640 frames is 0.18 s at 48 kHz.
        EXPECT_EQ(b->numSamples, 8640);
        EXPECT_EQ(b->left.size(), 8640u);
        EXPECT_EQ(b->rootNote, 60);
        EXPECT_EQ(b->sampleRate, 48000.0);
        EXPECT_EQ(b->gain, 0.5f / 32767.0f);

        // Both channels share the tone; they differ only by the knock, at 0.65 of the table.
        for (int i = 0; i < 8640; ++i)
        {
            const int difference = b->left[size_t(i)] - b->right[size_t(i)];
            if (i < tesk::attackTransientLength)
            {
                const double knockDifference = 0.65 * (tesk::attackTransientLeft(i) - tesk::attackTransientRight(i));
                // The knock adds 0.65 of each table to its channel, so the difference is 0.65 of
                // the tables' difference, within one step of rounding.
                ASSERT_NEAR(difference, knockDifference, 1.0) << "frame " << i;
            }
            else
            {
                // After the knock the two channels are identical.
                ASSERT_EQ(difference, 0) << "frame " << i;
            }
        }

        // 88 + 12 j Hz at the start, falling.
        expectCrossingsFollow(b->left, tesk::attackTransientLength, hammerPhase, 2.0 * pi * (88 + 12 * hammer));
    }
}

TEST(SyntheticPedal, LowMonoThumpsAt55And65Hz)
{
    for (const bool down : { true, false })
    {
        SCOPED_TRACE(down ? "down" : "up");
        const auto b = tesk::makeSyntheticPedal(down);
        // 24000 frames is 0.5 s. Both channels are equal and step 0 is 0, as a sine starting at
        // zero phase gives.
        EXPECT_EQ(b->numSamples, 24000);
        EXPECT_EQ(b->left.size(), 24000u);
        EXPECT_EQ(b->rootNote, 60);
        EXPECT_EQ(b->gain, 0.4f / 32767.0f);
        EXPECT_EQ(b->left, b->right);
        EXPECT_EQ(b->left[0], 0);
        expectCrossingsFollow(b->left, 0, pedalPhase, 2.0 * pi * (down ? 55.0 : 65.0));
    }
    EXPECT_NE(tesk::makeSyntheticPedal(true)->left, tesk::makeSyntheticPedal(false)->left);
}

TEST(SyntheticNoise, IdenticalCallsGiveIdenticalBuffers)
{
    // Two calls with the same argument must give equal steps.
    EXPECT_EQ(tesk::makeSyntheticHammer(2)->left, tesk::makeSyntheticHammer(2)->left);
    EXPECT_EQ(tesk::makeSyntheticHammer(2)->right, tesk::makeSyntheticHammer(2)->right);
    EXPECT_EQ(tesk::makeSyntheticPedal(true)->left, tesk::makeSyntheticPedal(true)->left);
}

// A fingerprint of every stored step, length and gain of the whole synthetic set. The figure was
// taken from the straightforward one-note-at-a-time synthesis: any faster way of making the set
// must give the very same sounds.
uint64_t fingerprintOf(const std::vector<std::shared_ptr<tesk::SampleBuffer>>& buffers)
{
    // 64-bit FNV-1a: each byte is xored in, then the hash is multiplied by the prime.
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
        {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ull;
        }
    };
    for (const auto& buffer : buffers)
    {
        // Hashes the raw bytes of length, root note and gain before the samples, buffer by buffer;
        // sampleRate is left out.
        add(&buffer->numSamples, sizeof(buffer->numSamples));
        add(&buffer->rootNote, sizeof(buffer->rootNote));
        add(&buffer->gain, sizeof(buffer->gain));
        add(buffer->left.data(), buffer->left.size() * sizeof(int16_t));
        add(buffer->right.data(), buffer->right.size() * sizeof(int16_t));
    }
    return hash;
}

TEST(SyntheticSet, EverySoundIsExactlyTheOneFirstMade)
{
    std::vector<std::shared_ptr<tesk::SampleBuffer>> notes, noises;
    // Every third key from 21 to 108, 30 roots, each in layers 1 and 2: 60 notes. The order
    // matters because the hash depends on it.
    for (int root = 21; root <= 108; root += 3)
        for (int layer = 1; layer <= 2; ++layer)
            notes.push_back(tesk::makeSyntheticNote(root, layer));
    for (int hammer = 1; hammer <= 3; ++hammer)
        noises.push_back(tesk::makeSyntheticHammer(hammer));
    noises.push_back(tesk::makeSyntheticPedal(true));
    noises.push_back(tesk::makeSyntheticPedal(false));

    EXPECT_EQ(fingerprintOf(notes), 3319207926833998744ull);
    EXPECT_EQ(fingerprintOf(noises), 432174509629641030ull);
}

} // namespace
