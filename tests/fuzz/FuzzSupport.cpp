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
    // Both live until the process ends: JUCE's own statics are gone by the time function-local
    // statics would be destroyed at exit.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juce);
    scratchFolder();
    static auto* processor = new TeskPianoProcessor();
    return *processor;
}

void printParameters(TeskPianoProcessor& processor)
{
    for (const auto* id : ParamIds::all)
        std::fprintf(stderr, "%s=%g ", id, static_cast<double>(processor.apvts.getRawParameterValue(id)->load()));
    std::fprintf(stderr, "program=%d\n", processor.getCurrentProgram());
}

} // namespace tesk::fuzz
