#pragma once

#include "core/ParameterTable.h"
#include "core/SustainPedal.h"
#include "core/TeskPianoProcessor.h"

#include <cstdint>
#include <optional>

namespace tesk
{

namespace MidiControllers
{
constexpr int modulationWheel = 1;
constexpr int expression = 11;
constexpr int sustain = 64;
constexpr int sostenuto = 66;
constexpr int softPedal = 67;
constexpr int allSoundOff = 120;
constexpr int resetAllControllers = 121;
constexpr int allNotesOff = 123;
} // namespace MidiControllers

// Parameter moves smaller than this are jitter from the host's automation, not pedal changes.
constexpr float sustainPollDeadBand = 0.004f;
constexpr float pitchWheelRangeSemitones = 2.0f;
// The sostenuto and soft pedals are switches: down in the upper half of the controller's range.
constexpr int switchPedalDownAbove = 63;

// The parameters that MIDI controllers move.
constexpr ParameterIndex sustainParameter = parameterIndex(ParamIds::sustain);
constexpr ParameterIndex dynamicsParameter = parameterIndex(ParamIds::dynamics);
constexpr ParameterIndex expressionParameter = parameterIndex(ParamIds::expression);

// Note-off, note-on, controller and pitch-wheel messages: the only ones the instrument plays, all
// three bytes long.
inline bool isPlayedMidiMessage(const juce::uint8* data, int numBytes)
{
    if (numBytes != 3)
        return false;
    switch (data[0] & 0xf0)
    {
    case 0x80:
    case 0x90:
    case 0xb0:
    case 0xe0: return true;
    default: return false;
    }
}

// Where the host's timeline is at a block's first sample while its transport plays, in samples
// from the start of the timeline; none without a playhead (a live keyboard, the Standalone) or
// while the transport stands still.
inline std::optional<int64_t> playingPosition(juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return std::nullopt;
    const auto position = playHead->getPosition();
    if (!position.hasValue() || !position->getIsPlaying())
        return std::nullopt;
    if (const auto samples = position->getTimeInSamples(); samples.hasValue())
        return static_cast<int64_t>(*samples);
    return std::nullopt;
}

template <typename Engine>
void TeskPianoProcessor::prepareToPlayWith(Engine& target, double sampleRate, int maximumBlockSize)
{
    setLatencySamples(0);
    target.prepare(sampleRate, maximumBlockSize);

    // A pedal held in the parameter must survive a re-preparation of the engine.
    const float sustain = currentValue(sustainParameter);
    lastSustain.store(sustain, std::memory_order_relaxed);
    target.setSustain(isSustainAmountDown(sustain), sustain);
}

template <typename Engine>
void TeskPianoProcessor::processBlockWith(Engine& target, juce::AudioBuffer<float>& buffer,
                                          const juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    target.setOffline(isNonRealtime());

    if (!buffer.hasBeenCleared())
        buffer.clear();

    // The voicing is handed over here, on the audio thread, so it is never read half-written:
    // every event of this block already plays with the preset last applied.
    const auto& preset = factoryPresets()[static_cast<size_t>(clampedPresetIndex(presetIndex.load(std::memory_order_relaxed)))];
    target.voicing = preset.voicing;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    uiEventFifo.prepareToRead(uiEventFifo.getNumReady(), start1, size1, start2, size2);
    const auto playUiEvent = [this, &target](const UiEvent& event) {
        switch (event.kind)
        {
        case UiEventKind::NoteOn: target.noteOn(event.note, strikeFor(event.value)); break;
        case UiEventKind::NoteOff: target.noteOff(event.note); break;
        case UiEventKind::Sustain: target.setSustain(isSustainAmountDown(event.value), event.value); break;
        }
    };
    for (int i = 0; i < size1; ++i)
        playUiEvent(uiEvents[static_cast<size_t>(start1 + i)]);
    for (int i = 0; i < size2; ++i)
        playUiEvent(uiEvents[static_cast<size_t>(start2 + i)]);
    uiEventFifo.finishedRead(size1 + size2);

    const float sustain = currentValue(sustainParameter);
    if (std::abs(sustain - lastSustain.load(std::memory_order_relaxed)) > sustainPollDeadBand)
    {
        lastSustain.store(sustain, std::memory_order_relaxed);
        target.setSustain(isSustainAmountDown(sustain), sustain);
    }

    EngineParams params = takeParameterSnapshot();
    params.voicing = preset.voicing;

    // The drift and ambience phases follow the host's timeline while it plays, so that every
    // export of a session, and every start from a position, sounds the same.
    target.followTimeline(playingPosition(getPlayHead()), params);

    const int numSamples = buffer.getNumSamples();
    int rendered = 0;

    for (const auto metadata : midi)
    {
        const int position = juce::jlimit(0, numSamples, metadata.samplePosition);
        if (position > rendered)
        {
            target.render(buffer, rendered, position - rendered, params);
            rendered = position;
        }

        // Only the channel messages below are played. Anything else (SysEx above all, for which
        // juce::MidiMessage allocates past eight bytes) is dropped before a message is built.
        if (!isPlayedMidiMessage(metadata.data, metadata.numBytes))
            continue;
        const auto message = metadata.getMessage();
        if (message.isNoteOn())
        {
            target.noteOn(message.getNoteNumber(), strikeFor(message.getFloatVelocity()));
        }
        else if (message.isNoteOff(true))
        {
            target.noteOff(message.getNoteNumber());
        }
        else if (message.isController())
        {
            const int value = message.getControllerValue();
            const float amount = juce::jlimit(0.0f, 1.0f, static_cast<float>(value) / 127.0f);

            switch (message.getControllerNumber())
            {
            case MidiControllers::sustain:
                target.setSustain(isSustainControllerDown(value), amount);
                lastSustain.store(amount, std::memory_order_relaxed);
                writeBackFromAudioThread(sustainParameter, amount);
                break;
            case MidiControllers::sostenuto: target.setSostenuto(value > switchPedalDownAbove); break;
            case MidiControllers::softPedal: target.setSoftPedal(value > switchPedalDownAbove); break;
            case MidiControllers::modulationWheel:
                params.dynamics = amount;
                writeBackFromAudioThread(dynamicsParameter, amount);
                break;
            case MidiControllers::expression:
                params.expression = amount;
                writeBackFromAudioThread(expressionParameter, amount);
                break;
            case MidiControllers::resetAllControllers:
                lastSustain.store(0.0f, std::memory_order_relaxed);
                writeBackFromAudioThread(sustainParameter, 0.0f);
                target.resetControllers();
                break;
            case MidiControllers::allNotesOff:
            case MidiControllers::allSoundOff: target.allNotesOff(); break;
            default: break;
            }
        }
        else if (message.isPitchWheel())
        {
            const float bend = static_cast<float>(message.getPitchWheelValue() - 8192) / 8192.0f;
            target.setPitchBend(pitchWheelRangeSemitones * bend);
        }
    }

    if (rendered < numSamples)
        target.render(buffer, rendered, numSamples - rendered, params);
}

} // namespace tesk
