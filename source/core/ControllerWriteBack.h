#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace tesk
{

// Carries the values that MIDI controllers give parameters from the audio thread to the parameters
// while an editor is open.
//
// setValueNotifyingHost tells every listener of the parameter on the calling thread; an open
// editor's attachments then post a message to the message thread, which takes a lock, makes a
// system call and at times allocates. So the audio thread only records each parameter's newest
// value here, without a lock, and the message thread hands the records to the parameters on its
// next timer tick (or at once, when the block itself runs on the message thread). Until then the
// audio thread reads its own record rather than the parameter.
//
// With no editor open the processor writes the parameters directly: then the only listeners are
// the host's wrapper and the parameter tree, which neither allocate nor make a system call, under
// JUCE's listener lock. Uncontended that costs 0.4 us (median; 7 us at worst); but the message
// thread takes the same lock whenever the host sets the parameter or a listener comes or goes, and
// an audio thread that meets it there was measured to wait for milliseconds
// (benchmarks/listener_lock.cpp). Routing these writes through the records too is the fix; it
// changes when an LV2 host sees the values, which its render comparison with the VST3 notices.
class ControllerWriteBack : private juce::Timer
{
public:
    static constexpr int slotCount = 3;

    ~ControllerWriteBack() override;

    // The parameter each slot writes to; set once, before any use.
    void attach(int slot, juce::RangedAudioParameter& parameter);

    // Audio thread: records a plain value for the slot's parameter. Lock-free, allocation-free.
    void post(int slot, float plainValue);

    // Audio thread: the recorded value that the parameter does not hold yet, if any.
    std::optional<float> pending(int slot) const;

    // Drops a slot's waiting record: the parameter was just set anew.
    void discard(int slot);

    // Hands every record over to its parameter, notifying the host. Not for the audio thread.
    void deliver();

    // Message thread: deliveries on a timer while an editor is open (no thread runs for them
    // otherwise); stopping delivers what is left.
    void startDelivering();
    void stopDelivering();

private:
    void timerCallback() override { deliver(); }

    // A slot's record in one word, so that a newer value can never be marked delivered by mistake:
    // the value's bits above, a "not yet delivered" flag in the lowest bit.
    static std::uint64_t pack(float value, bool waiting);
    static float valueOf(std::uint64_t record);

    std::array<std::atomic<std::uint64_t>, slotCount> records{};
    std::array<juce::RangedAudioParameter*, slotCount> parameters{};
};

} // namespace tesk
