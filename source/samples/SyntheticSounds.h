#pragma once

#include "samples/SampleBuffer.h"

#include <array>
#include <memory>

namespace tesk
{

// Stand-ins for missing sample files, all at 48 kHz and fully deterministic.

// A decaying, slightly inharmonic additive tone at `rootNote`; layer 1 is soft, any other the hard one,
// though only layer 2 gets the hard one's full set of partials.
std::shared_ptr<SampleBuffer> makeSyntheticNote(int rootNote, int layer);

// Both layers of a root, exactly as makeSyntheticNote makes them, in about the time of one.
std::array<std::shared_ptr<SampleBuffer>, 2> makeSyntheticLayers(int rootNote);

// A short falling thump with the attack knock on top; hammers 1 to 3 sit at 100, 112 and 124 Hz.
std::shared_ptr<SampleBuffer> makeSyntheticHammer(int hammerIndex);

// A low thump: 55 Hz when the pedal goes down, 65 Hz when it comes up.
std::shared_ptr<SampleBuffer> makeSyntheticPedal(bool down);

} // namespace tesk
