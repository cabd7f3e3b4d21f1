#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tesk
{

// A finite decimal number written as plain text ("0.5", "-12", "1.5e-3"); nothing for anything
// else. juce::String::getDoubleValue would read "abc" as 0 and "1e999" as infinity.
std::optional<double> plainNumber(const juce::String& text);

} // namespace tesk
