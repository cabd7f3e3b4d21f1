/*
 * Saves and restores the player's velocity curve, fixed velocity and polyphony as attributes of
 * the state tree. It passes them between threads through relaxed atomics and packs the last
 * note-on into one 32-bit word. Reading falls back to the defaults when an attribute is missing or
 * damaged.
 */
#include "core/PlayerSettings.h"

#include <algorithm>
#include <cmath>

namespace tesk
{
namespace
{
const juce::Identifier curveAttribute{"velocityCurve"};
const juce::Identifier fixedAttribute{"fixedVelocity"};
const juce::Identifier polyphonyAttribute{"polyphony"};

// Any positive velocity gives at least 1, so 0.001 still sounds (lround(0.127) is 0, raised to 1);
// zero or less gives 0.
int midiVelocity(float velocity) noexcept
{
    return velocity > 0.0f ? std::clamp(static_cast<int>(std::lround(velocity * 127.0f)), 1, 127) : 0;
}
} // namespace

void PlayerSettings::write(const Values& values, juce::ValueTree& state)
{
    state.setProperty(curveAttribute, juce::String(shapeOf(values.velocityCurve).stateName), nullptr);
    state.setProperty(fixedAttribute, values.fixedVelocity, nullptr);
    state.setProperty(polyphonyAttribute, values.polyphony, nullptr);
}

PlayerSettings::Values PlayerSettings::read(const juce::ValueTree& state)
{
    Values values;
    const auto curveName = state.getProperty(curveAttribute).toString();
    // An unknown or missing curve name leaves the linear default.
    for (const auto& shape : velocityCurves)
        if (curveName == shape.stateName)
            values.velocityCurve = shape.curve;

    // Numbers out of range are brought into it; text that is not a number keeps the default.
    const auto number = [&state](const juce::Identifier& name, int fallback, int lowest, int highest) {
        const auto text = state.getProperty(name).toString().trim();
        // Text longer than six characters is treated as no number, which keeps getIntValue far
        // from the int limits.
        if (text.isEmpty() || !text.containsOnly("-0123456789") || text.length() > 6)
            return fallback;
        return std::clamp(text.getIntValue(), lowest, highest);
    };
    values.fixedVelocity = number(fixedAttribute, FixedVelocity::standard, FixedVelocity::lowest, FixedVelocity::highest);
    // Polyphony below the default is raised to it, so the default is also the fewest voices.
    values.polyphony = number(polyphonyAttribute, defaultPolyphony, defaultPolyphony, mostVoices);
    return values;
}

void PlayerSettings::remove(juce::ValueTree& state)
{
    for (const auto* name : {&curveAttribute, &fixedAttribute, &polyphonyAttribute})
        state.removeProperty(*name, nullptr);
}

PlayerSettings::Values PlayerSettings::load() const noexcept
{
    return {velocityCurve.load(std::memory_order_relaxed), fixedVelocity.load(std::memory_order_relaxed),
            polyphony.load(std::memory_order_relaxed)};
}

void PlayerSettings::store(const Values& values) noexcept
{
    fixedVelocity.store(values.fixedVelocity, std::memory_order_relaxed);
    velocityCurve.store(values.velocityCurve, std::memory_order_relaxed);
    polyphony.store(values.polyphony, std::memory_order_relaxed);
}

uint32_t LastStrike::pack(float playedVelocity, float struckVelocity, uint32_t noteCount) noexcept
{
    // The low 16 bits of the count go in bits 16 to 31, the played velocity in bits 8 to 15 and
    // the struck velocity in bits 0 to 7. For example, count 3, played 100 and struck 90 give
    // 0x0003645A.
    return (noteCount & 0xffffu) << 16 | uint32_t(midiVelocity(playedVelocity)) << 8
           | uint32_t(midiVelocity(struckVelocity));
}

LastStrike LastStrike::unpack(uint32_t word) noexcept
{
    return {int((word >> 8) & 0xffu), int(word & 0xffu), word >> 16};
}

} // namespace tesk
