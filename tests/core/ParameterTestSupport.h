#pragma once

#include "core/TeskPianoProcessor.h"

#include <vector>

namespace tesk::test
{

// Sets a parameter to a value in its own units, as the host would.
inline void setPlain(TeskPianoProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Every parameter's plain value, in the host's order.
inline std::vector<float> allValues(TeskPianoProcessor& processor)
{
    std::vector<float> values;
    for (const auto& parameter : parameterTable)
        values.push_back(processor.apvts.getRawParameterValue(parameter.id)->load());
    return values;
}

// The host's save and restore of the whole state.
inline juce::MemoryBlock saveState(TeskPianoProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

inline void restoreState(TeskPianoProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

} // namespace tesk::test
