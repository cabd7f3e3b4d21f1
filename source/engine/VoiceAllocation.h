#pragma once

#include "engine/Voice.h"

#include <array>

namespace tesk
{

// An engine has room for this many voices; how many of them new notes may take, its polyphony, is
// the player's choice, from the default up.
constexpr int defaultPolyphony = 64;
constexpr int mostVoices = 256;
using Voices = std::array<Voice, mostVoices>;

// The voice a new note takes among the first `polyphony`: the lowest free one; when all are busy,
// the oldest releasing one; when none is releasing, the oldest note.
int chooseVoice(const Voices& voices, int polyphony) noexcept;

} // namespace tesk
