// Generates the two-channel attack knock that the synthetic notes and hammers start with, and
// writes it as a C++ source table. The result is fully determined by this program: a seeded
// pseudo-random generator (no libc rand) drives low-passed noise under a rising and decaying
// envelope, with one soft thump per channel; seeds are tried in order until a candidate has
// exactly the character the sound was voiced with (see KnockTarget).
//
// Usage: tesk-knock-table <output.cpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr int tableLength = 2048;
constexpr double fullScale = 32767.0;
constexpr double sampleRate = 48000.0;
constexpr int openingLength = 8;

struct KnockTarget
{
    std::array<int, openingLength> opening;
    int peakFrame;
    int peakValue;
    int zeroCrossings;
    double noiseCutoffHz;
    double thumpWidthFrames;
    double thumpLevel; // thump height relative to the noise's RMS
};

// Left: a firm thump early on; right: a later, slightly stronger one and a busier texture.
const std::array<KnockTarget, 2> targets{ {
    { { 0, 166, 338, 520, 641, 761, 921, 1068 }, 171, 22069, 35, 700.0, 24.0, 2.6 },
    { { 0, 7, 12, 44, 19, 34, 72, 200 }, 230, 22882, 41, 870.0, 24.0, 2.9 },
} };

constexpr double sharedNoiseShare = 0.4; // how much of the noise both channels have in common
constexpr double decayDb = 20.0;           // level fall from the first to the last frame
constexpr double riseFrames = 40.0;        // the knock builds up over this many frames
constexpr double endLow = -1450.0, endHigh = -1100.0;
constexpr int endRampFrames = 96;          // the tail is steered over this many frames

// SplitMix64: tiny, portable, and the same on every platform.
struct Random
{
    uint64_t state;

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    // Sum of four uniforms: near-Gaussian without any libm call.
    double noise() { return uniform() + uniform() + uniform() + uniform() - 2.0; }
};

std::vector<double> lowPassedNoise(Random& random, double cutoffHz)
{
    // Three one-pole sections: steep enough to keep the energy low, smooth enough to sound soft.
    const double coefficient = std::exp(-2.0 * M_PI * cutoffHz / sampleRate);
    std::vector<double> out(tableLength);
    double first = 0.0, second = 0.0, third = 0.0;
    constexpr int settleFrames = 512;
    for (int i = -settleFrames; i < tableLength; ++i)
    {
        first += (1.0 - coefficient) * (random.noise() - first);
        second += (1.0 - coefficient) * (first - second);
        third += (1.0 - coefficient) * (second - third);
        if (i >= 0)
            out[size_t(i)] = third;
    }
    return out;
}

double rms(const std::vector<double>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += x[size_t(i)] * x[size_t(i)];
    return std::sqrt(sum / (to - from));
}

// The envelope and the thump's shape are the same for every seed.
struct ChannelShape
{
    std::vector<double> envelope, thump, level;
};

ChannelShape makeShape(const KnockTarget& target)
{
    constexpr double levelWidthFrames = 6.0;
    ChannelShape shape{ std::vector<double>(tableLength), std::vector<double>(tableLength),
                        std::vector<double>(tableLength) };
    for (int i = 0; i < tableLength; ++i)
    {
        const double rise = i < riseFrames ? std::pow(i / riseFrames, 2.0) : 1.0;
        const double decay = std::pow(10.0, -decayDb * i / (tableLength - 1) / 20.0);
        const double distance = (i - target.peakFrame) / target.thumpWidthFrames;
        const double offset = i - target.peakFrame;
        shape.envelope[size_t(i)] = rise * decay;
        shape.thump[size_t(i)] = target.thumpLevel * std::exp(-distance * distance) * decay;
        shape.level[size_t(i)] = offset * std::exp(-std::pow(offset / levelWidthFrames, 2.0));
    }
    return shape;
}

std::vector<double> shapeChannel(const std::vector<double>& noise, const KnockTarget& target,
                                 const ChannelShape& shape)
{
    const double noiseLevel = rms(noise, 0, tableLength);
    // The thump reinforces whatever the noise is doing there, so it always stands out.
    const double thumpSign = noise[size_t(target.peakFrame)] < 0.0 ? -1.0 : 1.0;
    std::vector<double> x(tableLength);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = noise[i] * shape.envelope[i] + thumpSign * noiseLevel * shape.thump[i];

    // Level the slope at the thump's centre so that its crest falls on exactly that frame.
    const size_t centre = size_t(target.peakFrame);
    const double slope = 0.5 * (x[centre + 1] - x[centre - 1]);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] -= slope * shape.level[i];
    return x;
}

int countZeroCrossings(const std::vector<int>& v)
{
    int count = 0;
    for (size_t i = 1; i < v.size(); ++i)
        count += (v[i - 1] < 0) != (v[i] < 0);
    return count;
}

double dbfs(const std::vector<int>& v, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += double(v[size_t(i)]) * v[size_t(i)];
    return 20.0 * std::log10(std::sqrt(sum / (to - from)) / fullScale);
}

double correlation(const std::vector<int>& a, const std::vector<int>& b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

double shareBelow(const std::vector<int>& v, double limitHz)
{
    double below = 0.0, total = 0.0;
    const int n = int(v.size());
    for (int bin = 0; bin <= n / 2; ++bin)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double angle = 2.0 * M_PI * double(bin) * i / n;
            re += v[size_t(i)] * std::cos(angle);
            im -= v[size_t(i)] * std::sin(angle);
        }
        const double power = re * re + im * im;
        total += power;
        if (bin * sampleRate / n < limitHz)
            below += power;
    }
    return below / total;
}

// Scales to the thump's exact height, then pins the opening frames and steers the tail, each
// with a smooth blend so no edge is added.
std::vector<int> finishChannel(std::vector<double> x, const KnockTarget& target, double endValue)
{
    const double scale = target.peakValue / std::abs(x[size_t(target.peakFrame)]);
    for (auto& value : x)
        value *= scale;

    constexpr int blendFrames = 24;
    const double openingError = target.opening.back() - x[openingLength - 1];
    for (int i = 0; i < openingLength; ++i)
        x[size_t(i)] = target.opening[size_t(i)];
    for (int i = openingLength; i < openingLength + blendFrames; ++i)
    {
        const double fade = 0.5 + 0.5 * std::cos(M_PI * (i - openingLength + 1) / (blendFrames + 1));
        x[size_t(i)] += openingError * fade;
    }

    const double endError = endValue - x[tableLength - 1];
    for (int i = tableLength - endRampFrames; i < tableLength; ++i)
    {
        const double position = double(i - (tableLength - endRampFrames)) / (endRampFrames - 1);
        x[size_t(i)] += endError * (0.5 - 0.5 * std::cos(M_PI * position));
    }

    std::vector<int> v(tableLength);
    for (int i = 0; i < tableLength; ++i)
        v[size_t(i)] = int(std::lround(std::clamp(x[size_t(i)], -fullScale, fullScale)));
    return v;
}

bool hasPeakAt(const std::vector<int>& v, const KnockTarget& target)
{
    for (int i = 0; i < tableLength; ++i)
        if (i != target.peakFrame && std::abs(v[size_t(i)]) >= target.peakValue)
            return false;
    return std::abs(v[size_t(target.peakFrame)]) == target.peakValue;
}

bool endsInRange(const std::vector<int>& v)
{
    constexpr int checkedFrames = 8;
    for (int i = tableLength - checkedFrames; i < tableLength; ++i)
        if (v[size_t(i)] < endLow || v[size_t(i)] > endHigh)
            return false;
    return true;
}

struct Candidate
{
    std::array<std::vector<int>, 2> channels;
};

bool tryCandidate(uint64_t seed, Candidate& result, bool verbose)
{
    static const std::array<ChannelShape, 2> shapes{ makeShape(targets[0]), makeShape(targets[1]) };
    Random random{ seed };
    const auto shared = lowPassedNoise(random, 0.5 * (targets[0].noiseCutoffHz + targets[1].noiseCutoffHz));
    for (size_t c = 0; c < 2; ++c)
    {
        const auto own = lowPassedNoise(random, targets[c].noiseCutoffHz);
        std::vector<double> noise(tableLength);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = std::sqrt(sharedNoiseShare) * shared[i] + std::sqrt(1.0 - sharedNoiseShare) * own[i];
        const double endValue = endLow + (endHigh - endLow) * (0.3 + 0.4 * random.uniform());
        result.channels[c] = finishChannel(shapeChannel(noise, targets[c], shapes[c]), targets[c], endValue);
    }

    for (size_t c = 0; c < 2; ++c)
    {
        const auto& v = result.channels[c];
        const int crossings = countZeroCrossings(v);
        const double early = dbfs(v, 0, 256), late = dbfs(v, 1792, 2048);
        if (verbose)
            std::fprintf(stderr, "seed %llu ch %zu: zc %d early %.2f late %.2f peak %d end %d\n",
                         (unsigned long long) seed, c, crossings, early, late, int(hasPeakAt(v, targets[c])),
                         int(endsInRange(v)));
        if (crossings != targets[c].zeroCrossings || !hasPeakAt(v, targets[c]) || !endsInRange(v))
            return false;
        if (std::abs(early + 11.0) > 0.5 || std::abs(late + 30.0) > 0.75)
            return false;
    }
    const double r = correlation(result.channels[0], result.channels[1]);
    if (verbose)
        std::fprintf(stderr, "  correlation %.3f\n", r);
    if (std::abs(r - 0.4) > 0.05)
        return false;
    for (const auto& v : result.channels)
        if (shareBelow(v, 1000.0) < 0.95)
            return false;
    return true;
}

void writeTable(std::ostream& out, const Candidate& candidate, uint64_t seed)
{
    out << "// Generated by tools/knock-table (seed " << seed << "). Do not edit by hand.\n\n"
        << "#include \"samples/AttackTransient.h\"\n\n"
        << "namespace tesk\n{\n\n"
        << "const std::array<int16_t, 2 * attackTransientLength> attackTransient{ {\n";
    for (const auto& v : candidate.channels)
    {
        constexpr int perLine = 12;
        for (int i = 0; i < tableLength; i += perLine)
        {
            out << "   ";
            for (int j = i; j < std::min(i + perLine, tableLength); ++j)
                out << ' ' << v[size_t(j)] << ',';
            out << '\n';
        }
    }
    out << "} };\n\n} // namespace tesk\n";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: tesk-knock-table <output.cpp> [--verbose]\n";
        return 2;
    }
    const bool verbose = argc > 2 && std::string(argv[2]) == "--verbose";
    constexpr uint64_t maxSeeds = 2000000;
    Candidate candidate;
    for (uint64_t seed = 1; seed < maxSeeds; ++seed)
    {
        if (!tryCandidate(seed, candidate, verbose))
            continue;
        std::ofstream out(argv[1], std::ios::binary);
        writeTable(out, candidate, seed);
        std::cerr << "seed " << seed << " written to " << argv[1] << '\n';
        return out ? 0 : 1;
    }
    std::cerr << "no seed found\n";
    return 1;
}
