/*
 * Measures a sound so the effect of noise filtering can be compared: length, peak, RMS, mean and
 * the power left under the rumble cutoff, pooled over all channels. readAtPlayedLevel reads a file
 * and scales it by its levels.txt gain, so set files and raw recordings are measured on one scale.
 */
#include "SoundMeasure.h"

#include "Recording.h"
#include "samples/SetLevels.h"
#include "SoundFilter.h"

namespace tesk::convert
{

namespace
{
double powerOf(const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += double(audio.getSample(channel, i)) * audio.getSample(channel, i);
    // For an empty buffer the divisor of 1 keeps this from dividing by zero, and the power comes
    // out 0.
    return sum / std::max(1, audio.getNumChannels() * audio.getNumSamples());
}

double powerDb(double power)
{
    // Silence is floored at -200 dB, the same floor peakDb uses.
    return 10.0 * std::log10(std::max(power, 1.0e-20));
}
} // namespace

SoundMeasure measureSound(const juce::AudioBuffer<float>& audio)
{
    SoundMeasure measure;
    const int frames = audio.getNumSamples();
    // Recordings are always at the set rate, so frames divided by it gives seconds.
    measure.seconds = frames / setSampleRate;
    float peak = 0.0f;
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        peak = std::max(peak, audio.getMagnitude(channel, 0, frames));
        for (int i = 0; i < frames; ++i)
            sum += audio.getSample(channel, i);
    }
    measure.peakDb = juce::Decibels::gainToDecibels(double(peak), -200.0);
    measure.rmsDb = powerDb(powerOf(audio));
    // Pooled across channels: a left mean of 0.01 and a right mean of -0.01 give 0.
    measure.dcOffset = sum / std::max(1, audio.getNumChannels() * frames);

    // A copy, so the low-pass leaves the measured buffer unchanged.
    juce::AudioBuffer<float> low(audio);
    const auto lowPass = juce::IIRCoefficients::makeLowPass(setSampleRate, rumbleCutoffHz);
    for (int channel = 0; channel < low.getNumChannels(); ++channel)
        for (int pass = 0; pass < 2; ++pass)
        {
            juce::IIRFilter filter;
            filter.setCoefficients(lowPass);
            filter.processSamples(low.getWritePointer(channel), frames);
        }
    measure.belowCutoffDb = powerDb(powerOf(low));
    return measure;
}

juce::AudioBuffer<float> readAtPlayedLevel(const juce::File& file)
{
    juce::AudioFormatManager formats;
    registerRecordingFormats(formats);
    auto audio = readRecording(formats, file).audio;
    if (const auto level = SetLevels::readFrom(file.getParentDirectory()).levelOf(file.getFileName()))
        audio.applyGain(*level * 32768.0f); // JUCE reads a 16-bit value v as v / 32768
    return audio;
}

} // namespace tesk::convert
