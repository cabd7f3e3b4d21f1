// Plays arbitrary MIDI streams, SysEx included, through the processor at arbitrary block sizes, with
// parameters set through their parameter objects to anything at all, NaN and infinities included.
// The output must always be finite and inside the soft clipper's ceiling.

#include "fuzz/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>
#include <vector>

namespace
{
constexpr float clipCeiling = 0.96f;
constexpr int largestBlock = 4096;
constexpr int longestSysEx = 300;
double preparedRate = 0.0;

float anyNormalisedValue(FuzzedDataProvider& input)
{
    static constexpr float specials[]{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, -0.5f, 1.5f,
                                      std::numeric_limits<float>::denorm_min()};
    if (input.ConsumeBool())
        return specials[input.ConsumeIntegralInRange<size_t>(0, std::size(specials) - 1)];
    return input.ConsumeFloatingPoint<float>();
}

juce::MidiMessage anyMessage(FuzzedDataProvider& input)
{
    const auto status = input.ConsumeIntegral<uint8_t>();
    const auto data1 = input.ConsumeIntegral<uint8_t>() & 0x7f;
    const auto data2 = input.ConsumeIntegral<uint8_t>() & 0x7f;
    if (status < 0x80)
        return juce::MidiMessage::controllerEvent(1 + (status & 0x0f), data1, data2);
    if (status == 0xf0)
    {
        // SysEx of any length up to a few hundred bytes, its body taken from the input.
        auto body = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, longestSysEx));
        for (auto& byte : body)
            byte &= 0x7f;
        // An empty vector's data() may be null, which JUCE's memcpy must not be given.
        static constexpr uint8_t nothing = 0;
        return juce::MidiMessage::createSysExMessage(body.empty() ? &nothing : body.data(),
                                                     static_cast<int>(body.size()));
    }
    if (status > 0xf0)
        return juce::MidiMessage(0xf8); // other system messages: the clock stands for them all
    return juce::MidiMessage(status, data1, data2);
}
} // namespace

// The processor and its sample library (the synthetic piano, which takes many seconds to build
// under the fuzzing instrumentation) are made once, before the first input and its time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    preparedRate = 48000.0;
    tesk::fuzz::sharedProcessor().prepareToPlay(preparedRate, largestBlock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& processor = tesk::fuzz::sharedProcessor();
    FuzzedDataProvider input(data, size);

    static constexpr double rates[]{44100.0, 48000.0, 96000.0, 22050.0, 8000.0, 0.0};
    const double rate = rates[input.ConsumeIntegralInRange<size_t>(0, std::size(rates) - 1)];
    if (rate != preparedRate)
    {
        processor.prepareToPlay(rate, largestBlock);
        preparedRate = rate;
    }

    const auto& parameters = processor.getParameters();
    for (int changes = input.ConsumeIntegralInRange(0, 4); changes > 0; --changes)
        parameters[input.ConsumeIntegralInRange(0, parameters.size() - 1)]->setValueNotifyingHost(
            anyNormalisedValue(input));
    if (input.ConsumeBool())
        processor.applyPreset(input.ConsumeIntegralInRange(-2, 12));

    const int blockSize = input.ConsumeIntegralInRange(1, largestBlock);
    const int channels = input.ConsumeIntegralInRange(1, 2);
    juce::MidiBuffer midi;
    while (input.remaining_bytes() >= 5)
    {
        const int position = input.ConsumeIntegralInRange(-64, blockSize + 64);
        midi.addEvent(anyMessage(input), position);
    }

    juce::AudioBuffer<float> buffer(channels, blockSize);
    processor.processBlock(buffer, midi);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < blockSize; ++i)
        {
            const float sample = buffer.getSample(channel, i);
            if (!(std::isfinite(sample) && std::abs(sample) <= clipCeiling))
            {
                std::fprintf(stderr, "sample %d of channel %d is %g; ", i, channel, static_cast<double>(sample));
                tesk::fuzz::printParameters(processor);
            }
            TESK_FUZZ_CHECK(std::isfinite(sample) && std::abs(sample) <= clipCeiling);
        }
    return 0;
}
