/*
 * Keeps, under one mutex, the shown user preset's name and the content it is compared against. It
 * reports whether the voicing or any voiced parameter has moved away from that content.
 */
#include "core/ShownUserPreset.h"

#include "core/ParameterTable.h"

#include <cmath>

namespace tesk
{
namespace
{
// The pedal is played, not voiced: holding it down does not change the preset.
bool isPlayedControl(const juce::String& id)
{
    return id == ParamIds::sustain;
}

// A ten-thousandth of the range: 0.0001 for a 0 to 1 control and 0.0066 for volume's 66 dB. An
// unknown ID gets 0.
float toleranceFor(const juce::String& id)
{
    for (const auto& row : parameterTable)
        if (id == row.id)
            return 1.0e-4f * (row.range.end - row.range.start);
    return 0.0f;
}
} // namespace

void ShownUserPreset::show(const juce::String& name, std::optional<UserPresetContent> content)
{
    const std::lock_guard<std::mutex> lock(mutex);
    shownName = name;
    baseline = std::move(content);
}

void ShownUserPreset::clear()
{
    show({}, std::nullopt);
}

juce::String ShownUserPreset::name() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return shownName;
}

bool ShownUserPreset::isModified(int voicing,
                                 const std::function<std::optional<float>(const juce::String& id)>& currentValue) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A name without content counts as modified; an empty name is a factory preset.
    if (!baseline.has_value())
        return shownName.isNotEmpty();
    if (baseline->voicing != voicing)
        return true;
    for (const auto& [id, value] : baseline->values)
    {
        if (isPlayedControl(id))
            continue;
        const auto now = currentValue(id);
        // IDs the callback cannot resolve are skipped, and the negated comparison also counts a
        // NaN as a change.
        if (now.has_value() && !(std::abs(*now - value) <= toleranceFor(id)))
            return true;
    }
    return false;
}

} // namespace tesk
