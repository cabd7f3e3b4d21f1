#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every control sits in the window, in editor units. The background picture is
// drawn from this same table, so its wells, slots and key strip stay under the controls when one
// of them moves.
namespace tesk::EditorLayout
{
using Box = juce::Rectangle<int>;

constexpr int windowWidth = 900;
constexpr int windowHeight = 636;

inline const Box presetBar{345, 11, 210, 32};
// The cog that opens the playing settings, left of the preset bar.
inline const Box settingsButton{309, 13, 28, 28};

// Tune, pan, volume.
inline const std::array<Box, 3> headerControls{{{604, 13, 88, 28}, {694, 13, 88, 28}, {786, 13, 100, 28}}};

// Dynamics, character, expression.
inline const std::array<Box, 3> macroDials{{{135, 142, 140, 162}, {330, 92, 240, 248}, {625, 142, 140, 162}}};

// Ribbon, close, ambience: each fader with its on/off switch below it.
inline const std::array<Box, 3> micFaders{{{68, 420, 68, 94}, {166, 420, 68, 94}, {264, 420, 68, 94}}};
inline const std::array<Box, 3> micSwitches{{{88, 518, 28, 15}, {186, 518, 28, 15}, {284, 518, 28, 15}}};

// Reverb, tightness, hammers, pedal.
inline const std::array<Box, 4> lowerKnobs{
    {{414, 426, 88, 102}, {526, 426, 88, 102}, {638, 426, 88, 102}, {750, 426, 88, 102}}};

inline const Box keyboard{12, 565, 876, 62};
} // namespace tesk::EditorLayout
