#pragma once

#include "engine/Voice.h"

#include <array>

namespace tesk
{

constexpr int numVoices = 64;
using Voices = std::array<Voice, numVoices>;

// The voice a new note takes: the lowest free one; when all are busy, the oldest releasing one;
// when none is releasing, the oldest note.
int chooseVoice(const Voices& voices) noexcept;

} // namespace tesk
