#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tesk::Palette
{

// The colours every widget shares; colours that belong to one widget stay in its own paint.
inline const juce::Colour accent{0xffe2a04f};      // value arcs, active icons, fills, selection marks
inline const juce::Colour accentLight{0xfff3b96e}; // emphasised accent: active texts, held keys
inline const juce::Colour textBright{0xffe8eaed};  // active captions, preset names
inline const juce::Colour textDim{0xff9498a1};     // idle captions, header captions
inline const juce::Colour arcTrack{0xff464950};    // track ring of the lower knobs
inline const juce::Colour arcIdle{0xffd8dce3};     // value arcs while not active
inline const juce::Colour switchOff{0xff32353b};   // switch body when off

} // namespace tesk::Palette
