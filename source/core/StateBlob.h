#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesk
{

// Unwraps a saved state written by copyXmlToBinary. Gives nothing for anything that is not a
// readable, well-formed document: text that is not valid UTF-8 (JUCE's XML parser reads past the
// end of a broken multi-byte sequence, so it never gets such text) or an element that repeats an
// attribute.
std::unique_ptr<juce::XmlElement> readStateXml(const void* data, int sizeInBytes);

} // namespace tesk
