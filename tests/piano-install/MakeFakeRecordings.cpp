// Writes fake Salamander recordings for the install tests: the velocity layers, the key releases,
// and the pedal noises as WAV files under the MP3 names (the tests' stand-in mpg123 copies them).
// Usage: tesk-piano-fake-recordings FOLDER [--layers 7,12] [--decay-scale X]
// By default every layer, with notes shorter than the instrument holds in memory; a decay scale
// of 5 or more makes notes long enough to stream, and two scales make two different sets.

#include "ConvertFixtures.h"

#include "core/SetLayout.h"

#include <iostream>
#include <numeric>

int main(int argc, char* argv[])
{
    if (argc < 2 || argc % 2 != 0)
    {
        std::cerr << "usage: tesk-piano-fake-recordings FOLDER [--layers 7,12] [--decay-scale X]\n";
        return 2;
    }
    std::vector<int> layers(tesk::convert::recordedLayers);
    std::iota(layers.begin(), layers.end(), 1);
    double decayScale = 1.0;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String option(argv[i]), value(argv[i + 1]);
        if (option == "--layers")
        {
            layers.clear();
            for (const auto& layer : juce::StringArray::fromTokens(value, ",", ""))
                layers.push_back(layer.getIntValue());
        }
        else if (option == "--decay-scale")
        {
            decayScale = value.getDoubleValue();
        }
        else
        {
            std::cerr << "unknown option " << argv[i] << "\n";
            return 2;
        }
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << argv[1] << "\n";
        return 1;
    }
    tesk::test::writeFakeRecordings(folder, layers, ".mp3", decayScale);
    return 0;
}
