#include "samples/PlainWav.h"

namespace tesk
{

PlainWav inspectPlainWav(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};

    char riff[4], wave[4];
    if (in.read(riff, 4) != 4 || std::memcmp(riff, "RIFF", 4) != 0)
        return {};
    in.readInt(); // the RIFF size; what counts is what is there
    if (in.read(wave, 4) != 4 || std::memcmp(wave, "WAVE", 4) != 0)
        return {};

    bool sawFormat = false;
    while (!in.isExhausted())
    {
        char id[4];
        if (in.read(id, 4) != 4)
            return {};
        const auto size = juce::int64(juce::uint32(in.readInt()));
        if (std::memcmp(id, "fmt ", 4) == 0 && !sawFormat)
        {
            sawFormat = true;
            if (!in.setPosition(in.getPosition() + size + (size & 1)))
                return {};
            continue;
        }
        // Padding (JUCE's writer leaves room for a 64-bit header in a JUNK chunk) is skipped;
        // any chunk the reader would parse is not plain.
        if (std::memcmp(id, "JUNK", 4) == 0 || std::memcmp(id, "PAD ", 4) == 0 || std::memcmp(id, "fact", 4) == 0)
        {
            if (!in.setPosition(in.getPosition() + size + (size & 1)))
                return {};
            continue;
        }
        if (std::memcmp(id, "data", 4) != 0 || !sawFormat)
            return {};
        return {true, juce::jmin(size, in.getTotalLength() - in.getPosition())};
    }
    return {};
}

} // namespace tesk
