#include "engine/PianoEngine.h"

namespace tesk
{

SampleLocations SampleLocations::forThisMachine()
{
    return {};
}

void PianoEngine::loadSamples()
{
    if (samplesLoaded)
        return;
    samplesLoaded = true;
}

} // namespace tesk
