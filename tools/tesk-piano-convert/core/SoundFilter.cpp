#include "SoundFilter.h"

namespace tesk::convert
{

void removeDcAndRumble(juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int frames = audio.getNumSamples();
    if (frames == 0)
        return;
    const auto highPass = juce::IIRCoefficients::makeHighPass(sampleRate, rumbleCutoffHz);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        float* values = audio.getWritePointer(channel);
        // Summed in double: a long recording's float sum would lose the small offset in rounding.
        double sum = 0.0;
        for (int i = 0; i < frames; ++i)
            sum += values[i];
        juce::FloatVectorOperations::add(values, float(-sum / frames), frames);

        for (int pass = 0; pass < 2; ++pass)
        {
            juce::IIRFilter filter;
            filter.setCoefficients(highPass);
            filter.processSamples(values, frames);
        }
    }
}

} // namespace tesk::convert
