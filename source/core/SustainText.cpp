/*
 * Converts between the sustain parameter's amount and its text, naming the pedal state by the
 * thresholds in SustainPedal.h and showing the matching CC64 value.
 */
#include "core/SustainText.h"

namespace tesk
{

namespace
{
constexpr float fullPedalFrom = 0.5f;
} // namespace

juce::String sustainValueToText(float value)
{
    const auto controllerValue = juce::String(juce::roundToInt(value * 127.0f));

    if (!isSustainAmountDown(value))
        return "Off (" + controllerValue + ")";
    // For example, 0.3 rounds to CC 38. It is down but under 0.5, so it reads "Half-Pedal (38)".
    if (value < fullPedalFrom)
        return "Half-Pedal (" + controllerValue + ")";
    return "On (" + controllerValue + ")";
}

float sustainTextToValue(const juce::String& text)
{
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "true")
        return 1.0f;
    if (word == "off" || word == "false")
        return 0.0f;

    const auto number = word.getFloatValue();
    // A number above 1 is read as a CC64 value, so "64" gives 64/127, about 0.504.
    if (number > 1.0f)
        return juce::jlimit(0.0f, 1.0f, number / 127.0f);
    return juce::jmax(0.0f, number);
}

} // namespace tesk
