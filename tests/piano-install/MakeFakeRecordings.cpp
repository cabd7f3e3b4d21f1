// Writes fake Salamander recordings for the install test: every velocity layer, the key releases,
// and the pedal noises as WAV files under the MP3 names (the test's stand-in mpg123 copies them).

#include "ConvertFixtures.h"

#include "core/SetLayout.h"

#include <iostream>
#include <numeric>

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tesk-piano-fake-recordings FOLDER\n";
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << argv[1] << "\n";
        return 1;
    }
    std::vector<int> layers(tesk::convert::recordedLayers);
    std::iota(layers.begin(), layers.end(), 1);
    tesk::test::writeFakeRecordings(folder, layers, ".mp3");
    return 0;
}
