/*
 * Makes the render progress callback: it turns the finished fraction into a whole percent, redraws
 * the status line only when that percent changes, and reports whether rendering should go on.
 */
#include "Progress.h"

#include <juce_core/juce_core.h>

namespace tesk::render
{

ProgressCallback makeProgressDisplay(std::ostream& status, bool visible, double totalSeconds,
                                     const std::atomic<bool>& stopRequested)
{
    constexpr int percent = 100;
    // lastShown starts at -1, which no real percent equals, so the first call always draws; a
    // fraction of 0.424 shows as 42.
    return [&status, &stopRequested, visible, totalSeconds, lastShown = -1](double done) mutable
    {
        const auto shown = juce::roundToInt(done * percent);
        if (visible && shown != lastShown)
        {
            lastShown = shown;
            // The leading carriage return overwrites the same line each time; the newline comes
            // only at 100% so later output starts on a fresh line.
            status << "\rrendering " << shown << "%, " << juce::String(done * totalSeconds, 1) << " of "
                   << juce::String(totalSeconds, 1) << " s" << (shown == percent ? "\n" : "") << std::flush;
        }
        // Returning false asks the renderer to stop, as soon as stopRequested has been set from
        // elsewhere.
        return !stopRequested.load();
    };
}

} // namespace tesk::render
