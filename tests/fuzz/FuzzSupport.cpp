#include "fuzz/FuzzSupport.h"

namespace tesk::fuzz
{

namespace
{
juce::File scratchFolder()
{
    static const auto folder = [] {
        auto root = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tesk-fuzz-data");
        root.getChildFile("user").createDirectory();
        root.getChildFile("system").createDirectory();
        setenv("XDG_DATA_HOME", root.getChildFile("user").getFullPathName().toRawUTF8(), 1);
        setenv("XDG_DATA_DIRS", root.getChildFile("system").getFullPathName().toRawUTF8(), 1);
        return root;
    }();
    return folder;
}
} // namespace

TeskPianoProcessor& sharedProcessor()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    scratchFolder();
    static TeskPianoProcessor processor;
    return processor;
}

} // namespace tesk::fuzz
