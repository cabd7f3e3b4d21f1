#pragma once

#include "engine/EngineParams.h"

namespace tesk
{

// One built-in preset: the thirteen sound parameters in their own units plus the engine voicing.
struct FactoryPreset
{
    const char* name;
    float expression, dynamics, character, ribbon;
    bool ribbonOn;
    float close;
    bool closeOn;
    float ambience;
    bool ambienceOn;
    float reverb, tightness, hammers, pedal;
    EngineVoicing voicing;
};

// The program name a host is given for a number outside the preset list, which a restored state
// can hold.
inline constexpr const char* unlistedProgramName = "Marlune";

} // namespace tesk
