#pragma once

#include "samples/FileStamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesk
{

class SetFolder;

// Where the rest of a sound too long to hold lies: a file of 16-bit frames in the set's folder,
// as it was when the library was read. The folder is held open for as long as the sound lives
// and the file is opened relative to it, so a set renamed aside still plays its own files; a file
// that no longer has the stamp it had is another recording and is never read as this one.
struct StreamedFile
{
    std::shared_ptr<const SetFolder> folder; // empty: opened by path (a file read on its own)
    std::string name;                        // in the folder
    std::string path;                        // where it was read from, for messages and tools
    FileStamp stamp;
    int32_t frames = 0; // the whole sound, held frames included
};

// One sound in memory: two channels of 16-bit values, each step worth `gain`, at the rate and
// root note it was recorded or synthesised at. Immutable once built; shared by reference counting.
// A long recording holds only its first `numSamples` frames here; `stream` says where the rest
// is read from while it plays.
struct SampleBuffer
{
    double sampleRate = 48000.0;
    int32_t numSamples = 0; // frames held in `left` and `right`
    int32_t rootNote = 60;
    float gain = 1.0f / 32767.0f;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    std::shared_ptr<const StreamedFile> stream; // empty when the whole sound is held

    // Frames in the whole sound, held or not.
    int32_t length() const noexcept { return stream != nullptr ? stream->frames : numSamples; }
};

// Largest stored magnitude. The range is kept symmetric, so -32768 is never used.
constexpr int sampleFullScale = 32767;

// Rounds to the nearest step (halves away from zero) and keeps the value inside the symmetric range.
template <typename Value>
inline int16_t toStoredSample(Value scaled) noexcept
{
    const auto limit = Value(sampleFullScale);
    return int16_t(std::round(std::clamp(scaled, -limit, limit)));
}

// The same for single precision, without a library call, so that loops over whole buffers
// vectorise: the difference from the truncated value is exact in float for this range.
inline int16_t toStoredSample(float scaled) noexcept
{
    // std::clamp's result, written as selections of values, which the compiler turns into vector
    // minimum and maximum instructions instead of branches.
    constexpr float limit = float(sampleFullScale);
    const float low = scaled < -limit ? -limit : scaled;
    const float clamped = limit < low ? limit : low;
    int whole = int(clamped);
    const float rest = clamped - float(whole);
    whole += int(rest >= 0.5f) - int(rest <= -0.5f);
    return int16_t(whole);
}

// Keeps a silent sound from dividing by zero when it is normalised.
constexpr float minimumPeak = 1.0e-6f;

// A buffer of `numSamples` zero frames, ready to be written before it is shared.
inline std::shared_ptr<SampleBuffer> makeEmptyBuffer(int numSamples, double sampleRate, int rootNote,
                                                     float gain)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->sampleRate = sampleRate;
    buffer->numSamples = numSamples;
    buffer->rootNote = rootNote;
    buffer->gain = gain;
    buffer->left.resize(size_t(numSamples));
    buffer->right.resize(size_t(numSamples));
    return buffer;
}

// Stores two float channels scaled so that the louder one's peak lands on full scale, using the
// whole 16-bit range whatever the source level. The gain, peak / full scale, plays the values back
// at the source's level; a caller that wants another level replaces it before sharing the buffer.
// `left` and `right` may be the same channel.
std::shared_ptr<SampleBuffer> makeNormalisedBuffer(const float* left, const float* right, int numSamples,
                                                   double sampleRate, int rootNote);

} // namespace tesk
