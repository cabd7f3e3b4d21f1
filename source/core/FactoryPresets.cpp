#include "core/ParameterTable.h"
#include "core/TeskPianoProcessor.h"

namespace tesk
{

const std::vector<FactoryPreset>& TeskPianoProcessor::factoryPresets()
{
    // clang-format off
    static const std::vector<FactoryPreset> presets{
        //  name        expr  dyn   char  ribbon on    close on     amb   on     reverb tight hammer pedal   bright decay warmth pres  spare drift attack width
        { "Original", 0.92f, 0.54f, 0.56f, 0.82f, true, 0.64f, true,  0.46f, true,  0.46f, 0.52f, 0.38f, 0.44f, { 1.0f,  1.0f,  0.45f, 0.25f, 0.08f, 0.6f, 0.0f,   1.15f } },
        { "Dark",     0.9f,  0.24f, 0.78f, 0.96f, true, 0.22f, true,  0.3f,  true,  0.48f, 0.28f, 0.62f, 0.58f, { 0.38f, 0.85f, 1.15f, 0.0f,  0.15f, 0.8f, 0.004f, 0.95f } },
        { "Bright",   0.95f, 0.82f, 0.68f, 0.45f, true, 0.92f, true,  0.88f, true,  0.72f, 0.68f, 0.32f, 0.52f, { 1.95f, 1.3f,  0.15f, 0.95f, 0.02f, 1.4f, 0.0f,   1.7f  } },
        { "Upright",  0.89f, 0.44f, 0.64f, 0.9f,  true, 0.52f, true,  0.48f, true,  0.36f, 0.34f, 0.56f, 0.5f,  { 0.72f, 0.65f, 0.85f, 0.18f, 0.38f, 5.8f, 0.002f, 0.85f } },
        { "Cinema",   0.96f, 0.88f, 0.42f, 0.55f, true, 0.96f, true,  0.54f, true,  0.42f, 0.86f, 0.26f, 0.36f, { 2.35f, 1.2f,  0.3f,  0.75f, 0.05f, 0.3f, 0.0f,   1.45f } },
        { "Intimate", 0.92f, 0.32f, 0.5f,  0.94f, true, 0.6f,  true,  0.0f,  false, 0.14f, 0.55f, 0.94f, 0.88f, { 0.52f, 0.48f, 0.7f,  0.1f,  0.12f, 0.5f, 0.0f,   0.9f  } },
        { "Hall",     0.94f, 0.6f,  0.92f, 0.62f, true, 0.65f, true,  0.96f, true,  0.92f, 0.38f, 0.28f, 0.68f, { 1.15f, 1.55f, 0.5f,  0.65f, 0.06f, 2.2f, 0.006f, 1.85f } },
        { "Tape",     0.9f,  0.35f, 0.72f, 0.98f, true, 0.0f,  false, 0.35f, true,  0.28f, 0.4f,  0.46f, 0.44f, { 0.48f, 0.72f, 0.95f, 0.0f,  0.88f, 8.2f, 0.003f, 0.55f } },
        { "Ambient",  0.93f, 0.52f, 0.86f, 0.78f, true, 0.48f, true,  0.92f, true,  0.8f,  0.08f, 0.12f, 0.64f, { 0.82f, 1.45f, 0.6f,  0.55f, 0.1f,  3.2f, 0.075f, 1.75f } },
        { "Dry",      0.95f, 0.66f, 0.22f, 0.86f, true, 0.84f, true,  0.0f,  false, 0.04f, 0.76f, 0.44f, 0.4f,  { 1.3f,  0.88f, 0.4f,  0.35f, 0.04f, 0.2f, 0.0f,   1.0f  } },
    };
    // clang-format on
    return presets;
}

int TeskPianoProcessor::clampedPresetIndex(int index)
{
    return juce::jlimit(0, static_cast<int>(factoryPresets().size()) - 1, index);
}

void TeskPianoProcessor::applyPreset(int index)
{
    const int chosen = clampedPresetIndex(index);
    presetIndex.store(chosen, std::memory_order_relaxed);
    showingUserPreset.store(false);

    // The engine's voicing is owned by the audio thread: it takes the voicing of the preset at
    // presetIndex at the start of every block, before any event of that block.

    const auto& preset = factoryPresets()[static_cast<size_t>(chosen)];
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
        if (const auto& column = parameterTable[i].presetColumn; column.exists())
            setParameterNotifyingHost(i, column.read(preset));
}

int TeskPianoProcessor::getNumPrograms()
{
    return static_cast<int>(factoryPresets().size());
}

int TeskPianoProcessor::getCurrentProgram()
{
    return presetIndex.load(std::memory_order_relaxed);
}

void TeskPianoProcessor::setCurrentProgram(int index)
{
    // After restoring a state whose preset index lies outside the list, JUCE's VST3 wrapper
    // re-sends its program parameter clamped to the list; applying that would overwrite the values
    // just restored with the nearest preset's. That preset's voicing is already the one playing.
    const int current = presetIndex.load(std::memory_order_relaxed);
    if (current != clampedPresetIndex(current) && index == clampedPresetIndex(current))
        return;

    applyPreset(index);
}

const juce::String TeskPianoProcessor::getProgramName(int index)
{
    const auto& presets = factoryPresets();
    if (index >= 0 && index < static_cast<int>(presets.size()))
        return presets[static_cast<size_t>(index)].name;
    return unlistedProgramName;
}

void TeskPianoProcessor::changeProgramName(int, const juce::String&) {}

} // namespace tesk
