#include "engine/EngineParams.h"

#include <cmath>
#include <initializer_list>

namespace tesk
{

namespace
{
void replaceNaN(float& value, float fallback) noexcept
{
    if (std::isnan(value))
        value = fallback;
}
} // namespace

EngineParams withNumbersOnly(const EngineParams& params) noexcept
{
    static const EngineParams original;
    EngineParams safe = params;

    for (auto member : {&EngineParams::expression, &EngineParams::dynamics, &EngineParams::character,
                        &EngineParams::ribbon, &EngineParams::close, &EngineParams::ambience, &EngineParams::reverb,
                        &EngineParams::tightness, &EngineParams::hammers, &EngineParams::pedal, &EngineParams::tune,
                        &EngineParams::pan})
        replaceNaN(safe.*member, original.*member);

    for (auto member : {&EngineVoicing::brightness, &EngineVoicing::decayScale, &EngineVoicing::warmth,
                        &EngineVoicing::presence, &EngineVoicing::spare, &EngineVoicing::driftCents,
                        &EngineVoicing::attackTime, &EngineVoicing::width})
        replaceNaN(safe.voicing.*member, original.voicing.*member);

    return safe;
}

} // namespace tesk
