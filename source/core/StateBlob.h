#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesk
{

// Unwraps a saved state written by copyXmlToBinary. Gives nothing for anything that is not a
// readable, well-formed document of plain elements. JUCE's XML parser reads past the end of a
// broken UTF-8 sequence and can loop for ever on some ill-formed markup, so such text never
// reaches it; an element that repeats an attribute is refused as well.
std::unique_ptr<juce::XmlElement> readStateXml(const void* data, int sizeInBytes);

// Parses UTF-8 text with the same care: nothing for anything but a well-formed document of plain
// elements with unique attributes. Used for files the plug-in reads, such as user presets.
std::unique_ptr<juce::XmlElement> readPlainXml(const char* text, int length);

} // namespace tesk
