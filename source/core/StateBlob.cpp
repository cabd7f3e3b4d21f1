#include "core/StateBlob.h"

namespace tesk
{

namespace
{
// The framing of copyXmlToBinary: a magic number, the text's length, then the text itself.
constexpr juce::uint32 xmlBlobMagic = 0x21324356;
constexpr int headerBytes = 8;
// XML forbids an attribute appearing twice in one element, but JUCE's parser keeps both: the
// parameter tree would then take one value and the parameter the other, and a save would not
// give back what is playing. Such a document is treated as damaged.
bool attributesAreUnique(const juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (element.getAttributeName(i) == element.getAttributeName(j))
                return false;

    for (const auto* child : element.getChildIterator())
        if (!attributesAreUnique(*child))
            return false;
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateXml(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt(data) != xmlBlobMagic)
        return {};

    const auto declaredLength = static_cast<juce::int64>(
        juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    const int textLength = static_cast<int>(juce::jmin<juce::int64>(sizeInBytes - headerBytes, declaredLength));
    const auto* text = static_cast<const char*>(data) + headerBytes;
    if (textLength <= 0 || !juce::CharPointer_UTF8::isValidString(text, textLength))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !attributesAreUnique(*xml))
        return {};
    return xml;
}

} // namespace tesk
