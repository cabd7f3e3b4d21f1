/*
 * Manages the folder of user presets. It checks names against the rules of the file systems the
 * plug-in runs on, lists preset files in natural name order, and writes or deletes a preset by
 * name. write and remove both check the name before turning it into a path, so only names that
 * pass problemWithName become files. Writing goes through KillSafeFile::replaceWithText.
 */
#include "core/UserPresetLibrary.h"

#include "common/KillSafeFile.h"

#include <algorithm>

namespace tesk
{
namespace
{
// Characters that separate folders or that one of the file systems the plug-in runs on refuses.
const juce::String forbiddenCharacters{"/\\:*?\"<>|"};

// Names Windows keeps for devices, with or without an extension.
bool isDeviceName(const juce::String& name)
{
    // Only the part before the first dot counts, with trailing spaces dropped. For example,
    // "com1.txt" gives "COM1", and "Con . x" gives "CON".
    const auto base = name.upToFirstOccurrenceOf(".", false, false).trimEnd().toUpperCase();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    // Only three letters plus one digit match. "LPT3" is refused, while "COM10" has five
    // characters and passes.
    return base.length() == 4 && (base.startsWith("COM") || base.startsWith("LPT"))
           && juce::CharacterFunctions::isDigit(base[3]);
}

bool hasControlCharacter(const juce::String& name)
{
    // Walks the name by code point, flagging anything below 0x20 and DEL (0x7f).
    for (auto c = name.getCharPointer(); !c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f)
            return true;
    return false;
}
} // namespace

UserPresetLibrary::UserPresetLibrary(juce::File presetFolder) : folder(std::move(presetFolder)) {}

juce::String UserPresetLibrary::problemWithName(const juce::String& name)
{
    // The empty check comes first, so a name of only spaces gets the prompt to type a name rather
    // than the space rule.
    if (name.trim().isEmpty())
        return "Type a name for the preset.";
    if (name.length() > longestName)
        return "A preset name can have at most " + juce::String(longestName) + " characters.";
    if (name.containsAnyOf(forbiddenCharacters) || hasControlCharacter(name))
        return "A preset name cannot contain / \\ : * ? \" < > | or control characters.";
    if (name != name.trim())
        return "A preset name cannot start or end with a space.";
    if (name.startsWithChar('.') || name.endsWithChar('.'))
        return "A preset name cannot start or end with a dot.";
    if (isDeviceName(name))
        return "\"" + name + "\" is a name the system keeps for itself.";
    return {};
}

std::vector<UserPresetLibrary::Entry> UserPresetLibrary::entries() const
{
    std::vector<Entry> found;
    for (const auto& file :
         folder.findChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                               juce::String("*") + fileExtension))
        found.push_back({file.getFileNameWithoutExtension(), file});

    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        // Natural order puts "Preset 2" before "Preset 10". When it ranks two names equal, plain
        // comparison breaks the tie so the order stays fixed.
        const int order = a.name.compareNatural(b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return found;
}

juce::File UserPresetLibrary::fileFor(const juce::String& name) const
{
    jassert(problemWithName(name).isEmpty());
    return folder.getChildFile(name + fileExtension);
}

bool UserPresetLibrary::write(const juce::String& name, const juce::String& text) const
{
    if (problemWithName(name).isNotEmpty() || !folder.createDirectory())
        return false;
    const auto file = fileFor(name);
    // A second guard: the file must land directly in the preset folder even after the name has
    // passed its checks.
    if (file.getParentDirectory() != folder)
        return false;

    return KillSafeFile::replaceWithText(file, text);
}

bool UserPresetLibrary::remove(const juce::String& name) const
{
    if (problemWithName(name).isNotEmpty())
        return false;
    const auto file = fileFor(name);
    // Returns false when no file of that name exists.
    return file.existsAsFile() && file.deleteFile();
}

} // namespace tesk
