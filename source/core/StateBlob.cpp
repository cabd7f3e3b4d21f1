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

// Checks that a document is well-formed XML of the plain kind a saved state holds: an optional
// declaration, then one element tree of named elements with quoted attributes, text and character
// references, every element closed by its own name. JUCE's parser can loop for ever on ill-formed
// markup, so only documents that pass reach it; the states this plug-in writes never contain
// comments, CDATA, DTDs, processing instructions or other entities.
class PlainMarkupCheck
{
public:
    PlainMarkupCheck(const char* text, int length) : at(text), end(text + length) {}

    bool isWellFormed()
    {
        skipSpace();
        static constexpr char declarationStart[] = "<?xml";
        static constexpr char declarationEnd[] = "?>";
        if (end - at >= 5 && std::memcmp(at, declarationStart, 5) == 0)
        {
            const auto* close = std::search(at, end, declarationEnd, declarationEnd + 2);
            if (close == end)
                return false;
            at = close + 2;
            skipSpace();
        }

        if (!element(0))
            return false;
        skipSpace();
        return at == end || *at == 0;
    }

private:
    static constexpr int deepestNesting = 32;

    const char* at;
    const char* end;

    bool more() const { return at < end && *at != 0; }
    void skipSpace()
    {
        while (more() && juce::CharacterFunctions::isWhitespace(*at))
            ++at;
    }

    static bool isNameStart(char c) { return juce::CharacterFunctions::isLetter(c) || c == '_' || c == ':'; }
    static bool isNameChar(char c) { return isNameStart(c) || juce::CharacterFunctions::isDigit(c) || c == '-' || c == '.'; }

    // Reads a name; nameStart and nameLength then say where it stands.
    bool name()
    {
        nameStart = at;
        if (!more() || !isNameStart(*at))
            return false;
        while (more() && isNameChar(*at))
            ++at;
        nameLength = static_cast<int>(at - nameStart);
        return true;
    }

    bool reference()
    {
        if (!isCharacterReference(at, end))
            return false;
        at = static_cast<const char*>(std::memchr(at, ';', static_cast<size_t>(end - at))) + 1;
        return true;
    }

    bool attributeValue()
    {
        if (!more() || (*at != '"' && *at != '\''))
            return false;
        const char quote = *at++;
        while (more() && *at != quote)
        {
            if (*at == '<')
                return false;
            if (*at == '&')
            {
                if (!reference())
                    return false;
                continue;
            }
            ++at;
        }
        if (!more())
            return false;
        ++at;
        return true;
    }

    bool element(int depth)
    {
        if (depth > deepestNesting || !more() || *at != '<')
            return false;
        ++at;

        if (!name())
            return false;
        const auto* openName = nameStart;
        const int openLength = nameLength;

        for (;;)
        {
            const bool spaced = more() && juce::CharacterFunctions::isWhitespace(*at);
            skipSpace();
            if (!more())
                return false;
            if (*at == '/')
            {
                ++at;
                if (!more() || *at != '>')
                    return false;
                ++at;
                return true;
            }
            if (*at == '>')
            {
                ++at;
                break;
            }
            if (!spaced || !name())
                return false;
            skipSpace();
            if (!more() || *at != '=')
                return false;
            ++at;
            skipSpace();
            if (!attributeValue())
                return false;
        }

        for (;;)
        {
            if (!more())
                return false;
            if (*at == '&')
            {
                if (!reference())
                    return false;
            }
            else if (*at != '<')
            {
                ++at;
            }
            else if (end - at >= 2 && at[1] == '/')
            {
                at += 2;
                if (!name() || nameLength != openLength
                    || std::memcmp(nameStart, openName, static_cast<size_t>(openLength)) != 0)
                    return false;
                skipSpace();
                if (!more() || *at != '>')
                    return false;
                ++at;
                return true;
            }
            else if (!element(depth + 1))
            {
                return false;
            }
        }
    }

    const char* nameStart = nullptr;
    int nameLength = 0;
};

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

bool isPlainMarkup(const char* text, int length)
{
    return length > 0 && juce::CharPointer_UTF8::isValidString(text, length)
           && PlainMarkupCheck(text, length).isWellFormed();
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
    if (!isPlainMarkup(text, textLength))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !attributesAreUnique(*xml))
        return {};
    return xml;
}

std::unique_ptr<juce::XmlElement> readPlainXml(const char* text, int length)
{
    if (text == nullptr || !isPlainMarkup(text, length))
        return {};

    auto xml = juce::parseXML(juce::String::fromUTF8(text, length));
    if (xml == nullptr || !attributesAreUnique(*xml))
        return {};
    return xml;
}

} // namespace tesk
