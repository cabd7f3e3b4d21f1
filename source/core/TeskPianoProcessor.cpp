/*
 * Implements the host-facing processor. It builds the parameters, looks each one up once by index,
 * and forwards prepare and block calls to templated helpers so that the engine stays swappable.
 * Editor input reaches the audio thread through a lock-free FIFO. Controller moves of sustain,
 * dynamics and expression go straight to their parameters while no editor is open, and through
 * ControllerWriteBack while one is; EditorWatch counts the open editors to start and stop
 * delivery. Saving adds preset index, scale, player settings and user preset name to the parameter
 * tree, and restoring strips them out again before replacing the parameters.
 */
#include "core/TeskPianoProcessor.h"

#include "core/ProcessBlock.h"
#include "core/StateBlob.h"
#include "editor/TeskPianoEditor.h"

namespace tesk
{

namespace
{
// The parameters that MIDI controllers move, each with its slot in the write-back.
constexpr ParameterIndex writtenBack[ControllerWriteBack::slotCount]{sustainParameter, dynamicsParameter,
                                                                     expressionParameter};

// The user preset a project was playing, by name; states saved before it was kept have none.
const juce::Identifier userPresetAttribute{"userPreset"};

// A linear search over the three written-back parameters. It returns -1 for any other parameter,
// and callers read that as "no pending controller value".
int writeBackSlot(ParameterIndex index)
{
    for (int slot = 0; slot < ControllerWriteBack::slotCount; ++slot)
        if (writtenBack[slot] == index)
            return slot;
    return -1;
}
} // namespace

TeskPianoProcessor::TeskPianoProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "TeskPianoParams", createParameterLayout())
{
    // Indexes follow parameterTable's order, so rawValues, parameters and writtenBack all share
    // ParameterIndex.
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
    {
        rawValues[i] = apvts.getRawParameterValue(parameterTable[i].id);
        parameters[i] = apvts.getParameter(parameterTable[i].id);
        jassert(rawValues[i] != nullptr && parameters[i] != nullptr);
    }
    // Slot n is bound to the parameter writtenBack[n] names, so writeBackSlot and the attached
    // parameters always agree.
    for (int slot = 0; slot < ControllerWriteBack::slotCount; ++slot)
        controllerWriteBack.attach(slot, *parameters[writtenBack[slot]]);

    setLatencySamples(0);
    applyPreset(0);
}

juce::AudioProcessorEditor* TeskPianoProcessor::createEditor()
{
    auto* editor = new TeskPianoEditor(*this);
    // The editor is counted before the host gets it, so delivery is already running when its
    // attachments first read values.
    editorWatch.opened(*editor);
    return editor;
}

void TeskPianoProcessor::EditorWatch::opened(juce::Component& editor)
{
    // Delivery starts with the first editor and stops with the last. For example, with two editors
    // open, closing one takes open from 2 to 1 and delivery keeps going.
    if (open++ == 0)
        writeBack.startDelivering();
    editor.addComponentListener(this);
}

void TeskPianoProcessor::EditorWatch::componentBeingDeleted(juce::Component& editor)
{
    editor.removeComponentListener(this);
    if (--open == 0)
        writeBack.stopDelivering();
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
    // The on-screen pedal is either fully down or fully up, never half.
    const float amount = down ? 1.0f : 0.0f;
    // Recording the amount first keeps the audio thread's parameter poll from sending it again.
    lastSustain.store(amount, std::memory_order_relaxed);
    queueUiEvent({UiEventKind::Sustain, 0, amount});

    if (auto* parameter = apvts.getParameter(ParamIds::sustain))
    {
        // The gesture brackets the single change so that the host records one discrete edit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(amount);
        parameter->endChangeGesture();
    }
}

void TeskPianoProcessor::setPlayerSettings(const PlayerSettings::Values& values)
{
    PlayerSettings::Values chosen = values;
    // Values can come from a restored state, so both fields are clamped. Polyphony is kept between
    // defaultPolyphony and mostVoices.
    chosen.fixedVelocity = std::clamp(values.fixedVelocity, FixedVelocity::lowest, FixedVelocity::highest);
    chosen.polyphony = std::clamp(values.polyphony, defaultPolyphony, mostVoices);
    // The voices are made ready before the setting says they may play.
    engine.setPolyphony(chosen.polyphony);
    playerSettings.store(chosen);
}

float TeskPianoProcessor::strikeFor(float velocity) noexcept
{
    const float struck = strikeVelocity(playerSettings.velocityCurve.load(std::memory_order_relaxed),
                                        playerSettings.fixedVelocity.load(std::memory_order_relaxed), velocity);
    // A zero velocity leaves the last strike unchanged. Each remembered strike advances
    // strikeCount, and the count is packed with it.
    if (velocity > 0.0f)
        lastStrike.store(LastStrike::pack(velocity, struck, ++strikeCount), std::memory_order_relaxed);
    return struck;
}

void TeskPianoProcessor::queueUiEvent(const UiEvent& event)
{
    // A full queue drops the event: the editor must never wait for the audio thread.
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // Asking for one slot yields it in either the first region or, after wrap-around, the second.
    // When the queue is full both sizes are 0, and finishedWrite(0) changes nothing.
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
    // Each table entry fills its own field from currentValue, so a block already plays a
    // controller move that its parameter has not yet received.
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
        parameterTable[i].snapshotField.write(params, currentValue(i));
    return params;
}

float TeskPianoProcessor::currentValue(ParameterIndex index) const
{
    // For example, while an editor is open, a CC64 move waits in its slot until delivered, and
    // this returns that pending value instead of the parameter's older one.
    const int slot = writeBackSlot(index);
    if (slot >= 0)
        if (const auto pending = controllerWriteBack.pending(slot))
            return *pending;
    return rawValue(index);
}

void TeskPianoProcessor::setParameterNotifyingHost(ParameterIndex index, float plainValue)
{
    // A value set here is newer than a controller's move still waiting for the same parameter.
    if (const int slot = writeBackSlot(index); slot >= 0)
        controllerWriteBack.discard(slot);
    auto* parameter = parameters[index];
    // setValueNotifyingHost takes a normalised value, so the plain value is converted with the
    // parameter's own range first.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

void TeskPianoProcessor::writeBackFromAudioThread(ParameterIndex index, float plainValue)
{
    if (editorWatch.open.load() == 0)
    {
        setParameterNotifyingHost(index, plainValue);
        return;
    }
    const int slot = writeBackSlot(index);
    // Only the three written-back parameters may arrive here while an editor is open.
    jassert(slot >= 0);
    controllerWriteBack.post(slot, plainValue);
    // A block played on the message thread (an offline host, a test) hands the value over at once.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        controllerWriteBack.deliver();
}

void TeskPianoProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // A controller's move not yet handed to its parameter belongs in the state.
    controllerWriteBack.deliver();
    auto state = apvts.copyState();
    state.setProperty("presetIndex", presetIndex.load(std::memory_order_relaxed), nullptr);
    state.setProperty(EditorScale::stateAttribute, editorScale.load(std::memory_order_relaxed), nullptr);
    PlayerSettings::write(playerSettings.load(), state);
    // The name is saved only while a user preset is shown, so a state saved on a factory preset
    // restores without one.
    if (showingUserPreset.load())
        state.setProperty(userPresetAttribute, shownUserPreset.name(), nullptr);
    // If the tree cannot become XML, destData is left as it was.
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void TeskPianoProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = readStateXml(data, sizeInBytes);
    // Unreadable data or a different root tag leaves the whole current state untouched.
    if (xml == nullptr || !xml->hasTagName(apvts.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml(*xml);

    // States saved before the window could be resized have no scale: they open at the design size.
    const auto scale = EditorScale::fromStateText(tree.getProperty(EditorScale::stateAttribute).toString());
    editorScale.store(scale.value_or(EditorScale::standard), std::memory_order_relaxed);
    // Each extra property is removed once read, so replaceState receives only the parameters and
    // presetIndex.
    tree.removeProperty(EditorScale::stateAttribute, nullptr);

    setPlayerSettings(PlayerSettings::read(tree));
    PlayerSettings::remove(tree);

    const auto userPreset = tree.getProperty(userPresetAttribute).toString();
    tree.removeProperty(userPresetAttribute, nullptr);

    // The flag is cleared before the parameters change, so a state without a user preset name
    // shows the factory preset's name.
    showingUserPreset.store(false);
    replaceParameterState(tree);
    if (userPreset.isNotEmpty())
        showRestoredUserPreset(userPreset);
}

void TeskPianoProcessor::replaceParameterState(juce::ValueTree tree)
{
    // presetIndex is optional; without it, the current index is kept.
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
