/*
 * Writes a user preset as a small XML document holding a version, a voicing and one PARAM element
 * per parameter, and reads one back strictly. Reading checks the file size, parses with
 * readPlainXml, and requires the exact format version and a voicing in range. It also requires
 * every listed parameter ID exactly once, each with a value that fits in a float. Any failure
 * gives nothing rather than a partial preset.
 */
#include "core/UserPresetFile.h"

#include "core/PlainNumber.h"
#include "core/StateBlob.h"

#include <cmath>
#include <limits>
#include <set>

namespace tesk::UserPresetFile
{
namespace
{
const juce::Identifier rootTag{"TeskPianoPreset"};
const juce::Identifier parameterTag{"PARAM"};

// A small whole number written with digits only, or nothing.
std::optional<int> wholeNumber(const juce::String& text)
{
    // Digits only means no sign or spaces, so "-1", "+1" and " 1" are all refused. Six digits at
    // most keeps the value at or under 999999, well inside int.
    if (text.isEmpty() || text.length() > 6 || !text.containsOnly("0123456789"))
        return std::nullopt;
    return text.getIntValue();
}
} // namespace

juce::String textOf(const UserPresetContent& content)
{
    juce::XmlElement root(rootTag);
    root.setAttribute("version", formatVersion);
    root.setAttribute("voicing", content.voicing);
    for (const auto& [id, value] : content.values)
    {
        auto* parameter = root.createNewChildElement(parameterTag);
        parameter->setAttribute("id", id);
        parameter->setAttribute("value", value);
    }
    return root.toString();
}

std::optional<UserPresetContent> read(const juce::File& file, const std::vector<juce::String>& parameterIds,
                                      int voicingCount)
{
    const auto size = file.getSize();
    // A missing, empty or oversized file is refused before any bytes are loaded.
    if (!file.existsAsFile() || size <= 0 || size > largestFile)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return std::nullopt;
    const auto xml = readPlainXml(static_cast<const char*>(bytes.getData()), static_cast<int>(bytes.getSize()));
    if (xml == nullptr || !xml->hasTagName(rootTag.toString())
        || wholeNumber(xml->getStringAttribute("version")) != std::optional<int>(formatVersion))
        return std::nullopt;

    const auto voicing = wholeNumber(xml->getStringAttribute("voicing"));
    if (!voicing.has_value() || *voicing >= voicingCount)
        return std::nullopt;

    UserPresetContent content;
    content.voicing = *voicing;
    std::set<juce::String> seen;
    for (const auto* parameter : xml->getChildWithTagNameIterator(parameterTag.toString()))
    {
        const auto id = parameter->getStringAttribute("id");
        if (std::find(parameterIds.begin(), parameterIds.end(), id) == parameterIds.end())
            continue;
        const auto value = plainNumber(parameter->getStringAttribute("value"));
        // A finite double past float's range ("1e300") would become an infinite value.
        if (!value.has_value() || std::abs(*value) > std::numeric_limits<float>::max() || !seen.insert(id).second)
            return std::nullopt;
        content.values.emplace_back(id, static_cast<float>(*value));
    }
    // seen holds only IDs from parameterIds, so equal sizes mean every listed parameter received a
    // value.
    if (seen.size() != parameterIds.size())
        return std::nullopt;
    return content;
}

} // namespace tesk::UserPresetFile
