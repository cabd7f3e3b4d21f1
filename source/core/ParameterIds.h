#pragma once

#include <array>

namespace tesk::ParamIds
{

// The seventeen parameter IDs, in the order the host lists them.
inline constexpr const char* sustain = "sustain";
inline constexpr const char* expression = "expression";
inline constexpr const char* dynamics = "dynamics";
inline constexpr const char* character = "character";
inline constexpr const char* ribbon = "ribbon";
inline constexpr const char* ribbonOn = "ribbon_on";
inline constexpr const char* close = "close";
inline constexpr const char* closeOn = "close_on";
inline constexpr const char* ambience = "ambience";
inline constexpr const char* ambienceOn = "ambience_on";
inline constexpr const char* reverb = "reverb";
inline constexpr const char* tightness = "tightness";
inline constexpr const char* hammers = "hammers";
inline constexpr const char* pedal = "pedal";
inline constexpr const char* tune = "tune";
inline constexpr const char* pan = "pan";
inline constexpr const char* vol = "vol";

inline constexpr std::array<const char*, 17> all{sustain,  expression, dynamics,   character, ribbon, ribbonOn,
                                                 close,    closeOn,    ambience,   ambienceOn, reverb,
                                                 tightness, hammers,   pedal,      tune,      pan,    vol};

// Positions in `all`, for the processor's table of raw value handles.
enum Index
{
    sustainIndex,
    expressionIndex,
    dynamicsIndex,
    characterIndex,
    ribbonIndex,
    ribbonOnIndex,
    closeIndex,
    closeOnIndex,
    ambienceIndex,
    ambienceOnIndex,
    reverbIndex,
    tightnessIndex,
    hammersIndex,
    pedalIndex,
    tuneIndex,
    panIndex,
    volIndex,
    count
};

} // namespace tesk::ParamIds
