/*
 * Picks the slot a new note takes among the first polyphony voices.
 */
#include "engine/VoiceAllocation.h"

namespace tesk
{

int chooseVoice(const Voices& voices, int polyphony) noexcept
{
    int oldestReleasing = -1;
    int oldest = 0;

    // Polyphony is clamped to 1..mostVoices, so 0 behaves as 1 and 300 as 256.
    const int count = polyphony < 1 ? 1 : (polyphony > mostVoices ? mostVoices : polyphony);
    for (int i = 0; i < count; ++i)
    {
        const auto& voice = voices[static_cast<size_t>(i)];
        if (!voice.active)
            return i;

        if (voice.isReleasing()
            && (oldestReleasing < 0 || voice.serial < voices[static_cast<size_t>(oldestReleasing)].serial))
            oldestReleasing = i;

        // The comparison is strict, so among voices with equal serials the lowest index wins.
        if (voice.serial < voices[static_cast<size_t>(oldest)].serial)
            oldest = i;
    }

    return oldestReleasing >= 0 ? oldestReleasing : oldest;
}

} // namespace tesk
