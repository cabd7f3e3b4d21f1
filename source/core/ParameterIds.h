#pragma once

namespace tesk::ParamIds
{

// The parameter IDs, the keys by which code reaches a parameter in the tree. Their order and
// everything else about the parameters is in ParameterTable.h.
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

} // namespace tesk::ParamIds
