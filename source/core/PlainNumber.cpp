/*
 * Accepts text as a number only when, once trimmed, it holds nothing but digits, signs, points and
 * exponent letters, at least one digit, and reads as finite.
 */
#include "core/PlainNumber.h"

#include <cmath>

namespace tesk
{

std::optional<double> plainNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (!trimmed.containsOnly("0123456789.+-eE") || !trimmed.containsAnyOf("0123456789"))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tesk
