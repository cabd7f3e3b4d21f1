#include "fuzz/FuzzSupport.h"
#include "support/ScratchDataFolders.h"

namespace tesk::fuzz
{


TeskPianoProcessor& sharedProcessor()
{
    // Both live until the process ends: JUCE's own statics are gone by the time function-local
    // statics would be destroyed at exit.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juce);
    static const auto scratch = test::useScratchDataFolders("tesk-fuzz-");
    juce::ignoreUnused(scratch);
    static auto* processor = new TeskPianoProcessor();
    return *processor;
}

void printParameters(TeskPianoProcessor& processor)
{
    for (const auto& parameter : parameterTable)
        std::fprintf(stderr, "%s=%g ", parameter.id,
                     static_cast<double>(processor.apvts.getRawParameterValue(parameter.id)->load()));
    std::fprintf(stderr, "program=%d\n", processor.getCurrentProgram());
}

} // namespace tesk::fuzz
