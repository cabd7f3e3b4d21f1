/*
 * Saves, loads, lists and deletes the processor's user presets, and tracks which one is shown.
 * Saving checks the name, refuses factory-preset names, captures the voicing and every parameter's
 * raw value, and writes them through UserPresetLibrary. Loading parses a file and replays it as a
 * saved-state tree through replaceParameterState. After each successful save, load or restore, the
 * preset is recorded in shownUserPreset before showingUserPreset is set; the display name and
 * deleteUserPreset both consult that pair.
 */
#include "core/TeskPianoProcessor.h"

#include "samples/SampleFolderDiscovery.h"

namespace tesk
{
namespace
{
// Every parameter id, in table order. It is handed to UserPresetFile::read along with the
// factory-preset count.
std::vector<juce::String> allParameterIds()
{
    std::vector<juce::String> ids;
    for (const auto& row : parameterTable)
        ids.emplace_back(row.id);
    return ids;
}
} // namespace

UserPresetLibrary TeskPianoProcessor::userPresets() const
{
    // A folder set on the processor wins; otherwise the Presets folder under this machine's
    // product data folder is used.
    if (userPresetFolder != juce::File())
        return UserPresetLibrary(userPresetFolder);
    return UserPresetLibrary(getProductDataFolder(SampleLocations::forThisMachine()).getChildFile("Presets"));
}

juce::String TeskPianoProcessor::saveUserPreset(const juce::String& name)
{
    // Both name checks run before any file is touched. A refused name, or one equal to a factory
    // preset's name ignoring case ("grand" against "Grand"), returns its message and writes
    // nothing.
    if (const auto problem = UserPresetLibrary::problemWithName(name); problem.isNotEmpty())
        return problem;
    for (const auto& preset : factoryPresets())
        if (name.equalsIgnoreCase(preset.name))
            return "\"" + juce::String(preset.name) + "\" is the name of a factory preset.";

    UserPresetContent content;
    // The voicing goes through clampedPresetIndex, as in getPresetDisplayName, so the saved and
    // the compared voicing agree.
    content.voicing = clampedPresetIndex(presetIndex.load(std::memory_order_relaxed));
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
        content.values.emplace_back(parameterTable[i].id, rawValue(i));

    if (!userPresets().write(name, UserPresetFile::textOf(content)))
        return "The preset could not be written to the Presets folder.";

    // The preset becomes the shown one only after the write succeeds, so a failed save leaves the
    // previous display untouched.
    shownUserPreset.show(name, content);
    showingUserPreset.store(true);
    return {};
}

std::optional<UserPresetContent> TeskPianoProcessor::readUserPreset(const juce::File& file) const
{
    return UserPresetFile::read(file, allParameterIds(), static_cast<int>(factoryPresets().size()));
}

bool TeskPianoProcessor::isReadableUserPreset(const juce::File& file) const
{
    return readUserPreset(file).has_value();
}

bool TeskPianoProcessor::loadUserPreset(const juce::File& file)
{
    // An unreadable file changes nothing: no parameter moves and the shown preset stays.
    const auto content = readUserPreset(file);
    if (!content.has_value())
        return false;

    // The same tree a saved state gives back, so the preset is applied as a state restore is.
    juce::ValueTree tree(apvts.state.getType());
    // The saved-state layout: presetIndex on the root and one PARAM child per id, each holding its
    // value.
    tree.setProperty("presetIndex", content->voicing, nullptr);
    for (const auto& [id, value] : content->values)
    {
        juce::ValueTree parameter("PARAM");
        parameter.setProperty("id", id, nullptr);
        parameter.setProperty("value", value, nullptr);
        tree.appendChild(parameter, nullptr);
    }
    replaceParameterState(tree);

    // The shown name comes from the file name minus its extension, not from anything inside the
    // file.
    shownUserPreset.show(file.getFileNameWithoutExtension(), content);
    showingUserPreset.store(true);
    return true;
}

bool TeskPianoProcessor::deleteUserPreset(const juce::String& name)
{
    // A failed remove leaves the shown state alone. Deleting the shown preset clears the flag, so
    // the display falls back to the voicing's program name.
    if (!userPresets().remove(name))
        return false;
    if (showingUserPreset.load() && shownUserPreset.name() == name)
        showingUserPreset.store(false);
    return true;
}

void TeskPianoProcessor::showRestoredUserPreset(const juce::String& name)
{
    // The preset as its file holds it now: changed or deleted since the project was saved, it no
    // longer matches what the project plays.
    std::optional<UserPresetContent> content;
    // A name that problemWithName refuses is never turned into a path. The name is still shown,
    // with empty content.
    if (UserPresetLibrary::problemWithName(name).isEmpty())
        content = readUserPreset(userPresets().fileFor(name));
    shownUserPreset.show(name, std::move(content));
    showingUserPreset.store(true);
}

juce::String TeskPianoProcessor::currentUserPresetName() const
{
    // Empty while no user preset is shown.
    return showingUserPreset.load() ? shownUserPreset.name() : juce::String();
}

juce::String TeskPianoProcessor::getPresetDisplayName()
{
    const int voicing = presetIndex.load(std::memory_order_relaxed);
    if (!showingUserPreset.load())
        return getProgramName(voicing);

    const auto name = shownUserPreset.name();
    // The stored content is compared with the current voicing and with the raw values looked up by
    // id. An id missing from the table yields nothing. Any difference adds a trailing " *".
    const bool modified = shownUserPreset.isModified(clampedPresetIndex(voicing), [this](const juce::String& id) {
        for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
            if (id == parameterTable[i].id)
                return std::optional<float>(rawValue(i));
        return std::optional<float>();
    });
    return modified ? name + " *" : name;
}

} // namespace tesk
