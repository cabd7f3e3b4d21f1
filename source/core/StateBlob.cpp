#include "core/StateBlob.h"

#include <algorithm>
#include <cstring>

namespace tesk
{

namespace
{
// The framing of copyXmlToBinary: a magic number, the text's length, then the text itself.
constexpr juce::uint32 xmlBlobMagic = 0x21324356;
constexpr int headerBytes = 8;
// A character reference as JUCE writes them: one of the five named entities, or a decimal or
// hexadecimal character code, ended by ';'.
bool isCharacterReference(const char* ampersand, const char* end)
{
    const auto* at = ampersand + 1;
    for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
    {
        const auto length = static_cast<long>(std::strlen(name));
        if (end - at >= length && juce::String(at, static_cast<size_t>(length)).equalsIgnoreCase(name))
            return true;
    }

    if (at == end || *at++ != '#')
        return false;
    const bool hexadecimal = at != end && (*at == 'x' || *at == 'X');
    if (hexadecimal)
        ++at;
    const int longest = hexadecimal ? 8 : 12;
    int digits = 0;
    while (at != end && digits <= longest
           && (hexadecimal ? juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(*at)) >= 0
                           : juce::CharacterFunctions::isDigit(*at)))
    {
        ++at;
        ++digits;
    }
    return digits > 0 && digits <= longest && at != end && *at == ';';
}

// The markup a saved state can hold: an optional XML declaration, then elements with quoted
// attributes, text and character references. JUCE's parser can loop for ever on ill-formed
// markup (a '<' inside a tag, a stray processing instruction, an '&' that starts no reference),
// so anything else is refused before it gets there; the states this plug-in writes never contain
// comments, CDATA, DTDs, processing instructions or other entities.
bool isPlainMarkup(const char* text, int length)
{
    const auto* end = text + length;

    const auto* at = text;
    while (at < end && juce::CharacterFunctions::isWhitespace(*at))
        ++at;
    static constexpr char declarationStart[] = "<?xml";
    static constexpr char declarationEnd[] = "?>";
    if (end - at >= 5 && std::memcmp(at, declarationStart, 5) == 0)
    {
        const auto* close = std::search(at, end, declarationEnd, declarationEnd + 2);
        if (close == end)
            return false;
        at = close + 2;
    }

    bool inTag = false;
    char quote = 0;
    for (; at < end && *at != 0; ++at)
    {
        const char c = *at;
        if (c == '&' && ((inTag && quote == 0) || !isCharacterReference(at, end)))
            return false;

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return false;
            else if (c == '>')
                inTag = false;
        }
        else if (c == '<')
        {
            if (at + 1 == end || at[1] == '!' || at[1] == '?')
                return false;
            inTag = true;
        }
    }
    return !inTag && quote == 0;
}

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
    if (textLength <= 0 || !juce::CharPointer_UTF8::isValidString(text, textLength) || !isPlainMarkup(text, textLength))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !attributesAreUnique(*xml))
        return {};
    return xml;
}

} // namespace tesk
