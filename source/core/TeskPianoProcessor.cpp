#include "core/TeskPianoProcessor.h"

#include "core/ProcessBlock.h"
#include "core/StateBlob.h"
#include "editor/TeskPianoEditor.h"

namespace tesk
{

TeskPianoProcessor::TeskPianoProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "TeskPianoParams", createParameterLayout())
{
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
    {
        rawValues[i] = apvts.getRawParameterValue(parameterTable[i].id);
        parameters[i] = apvts.getParameter(parameterTable[i].id);
        jassert(rawValues[i] != nullptr && parameters[i] != nullptr);
    }

    setLatencySamples(0);
    applyPreset(0);
}

juce::AudioProcessorEditor* TeskPianoProcessor::createEditor()
{
    return new TeskPianoEditor(*this);
}

bool TeskPianoProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

void TeskPianoProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    prepareToPlayWith(engine, sampleRate, samplesPerBlock);
}

void TeskPianoProcessor::releaseResources()
{
    engine.reset();
}

void TeskPianoProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockWith(engine, buffer, midi);
}

void TeskPianoProcessor::pushNoteOn(int note, float velocity)
{
    queueUiEvent({UiEventKind::NoteOn, note, velocity});
}

void TeskPianoProcessor::pushNoteOff(int note)
{
    queueUiEvent({UiEventKind::NoteOff, note, 0.0f});
}

void TeskPianoProcessor::setSustainFromUi(bool down)
{
    const float amount = down ? 1.0f : 0.0f;
    // Recording the amount first keeps the audio thread's parameter poll from sending it again.
    lastSustain.store(amount, std::memory_order_relaxed);
    queueUiEvent({UiEventKind::Sustain, 0, amount});

    if (auto* parameter = apvts.getParameter(ParamIds::sustain))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(amount);
        parameter->endChangeGesture();
    }
}

void TeskPianoProcessor::queueUiEvent(const UiEvent& event)
{
    // A full queue drops the event: the editor must never wait for the audio thread.
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    uiEventFifo.prepareToWrite(1, start1, size1, start2, size2);
    if (size1 > 0)
        uiEvents[static_cast<size_t>(start1)] = event;
    else if (size2 > 0)
        uiEvents[static_cast<size_t>(start2)] = event;
    uiEventFifo.finishedWrite(size1 + size2);
}

EngineParams TeskPianoProcessor::takeParameterSnapshot() const
{
    EngineParams params;
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
        parameterTable[i].snapshotField.write(params, rawValue(i));
    return params;
}

void TeskPianoProcessor::setParameterNotifyingHost(ParameterIndex index, float plainValue)
{
    auto* parameter = parameters[index];
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

void TeskPianoProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty("presetIndex", presetIndex.load(std::memory_order_relaxed), nullptr);
    state.setProperty(EditorScale::stateAttribute, editorScale.load(std::memory_order_relaxed), nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void TeskPianoProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = readStateXml(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(apvts.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml(*xml);

    // States saved before the window could be resized have no scale: they open at the design size.
    const auto scale = EditorScale::fromStateText(tree.getProperty(EditorScale::stateAttribute).toString());
    editorScale.store(scale.value_or(EditorScale::standard), std::memory_order_relaxed);
    tree.removeProperty(EditorScale::stateAttribute, nullptr);

    showingUserPreset.store(false);
    replaceParameterState(tree);
}

void TeskPianoProcessor::replaceParameterState(juce::ValueTree tree)
{
    if (tree.hasProperty("presetIndex"))
        presetIndex.store(static_cast<int>(tree.getProperty("presetIndex")), std::memory_order_relaxed);
    apvts.replaceState(tree);
}

} // namespace tesk

// The host's entry point: one processor per plug-in instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tesk::TeskPianoProcessor();
}
