#pragma once

#include "engine/EngineParams.h"
#include "engine/EngineSmoothers.h"
#include "engine/KeyDisplay.h"
#include "engine/MicBuses.h"
#include "engine/NoiseVoice.h"
#include "engine/OutputStage.h"
#include "engine/PitchDrift.h"
#include "engine/ResidueWatch.h"
#include "engine/VoiceAllocation.h"
#include "engine/VoiceGroup.h"
#include "engine/VoiceStreams.h"
#include "samples/KeySlot.h"
#include "samples/SampleLibrary.h"
#include "samples/SampleLocations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tesk
{

// The sound engine: up to 256 sample voices and 12 noise voices through three microphone buses, a room
// reverb, pan, volume and a soft clipper. Constructing one touches no file: the sounds arrive with
// the first prepare, from the library the process shares. Everything but the constructor,
// prepare and loadSamples runs on the audio thread and never allocates, locks or touches files;
// `voicing` and `keyStates` are the only members touched from outside it.
class PianoEngine
{
public:
    explicit PianoEngine(const SampleLocations& locations = SampleLocations::forThisMachine());

    // maximumBlockSize is the largest block the host announced; longer render calls still work,
    // in pieces. Every prepare takes the set found now (see loadSamples).
    void prepare(double newSampleRate, int maximumBlockSize = OutputStage::minimumSendFrames);
    void reset();

    void noteOn(int note, float velocity);
    void noteOff(int note);
    void setSustain(bool down, float amount);
    void setSostenuto(bool down);
    void setSoftPedal(bool down);
    void setPitchBend(float semitones);
    void allNotesOff();
    void resetControllers();

    void render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const EngineParams& params);

    // Where the host's timeline is at the next sample while its transport plays; none while it
    // stands still or when there is no timeline (a live keyboard, the Standalone). The pitch drift
    // and the ambience taps' swing are functions of the engine's clock (SampleClock.h), which
    // follows the timeline while it plays and otherwise runs on from where it is, counting
    // rendered samples from 0 at prepare. A start or a jump (a loop, a locate) sets the clock to
    // the timeline's position, and sound still ringing then glides into the new phases instead of
    // clicking; a start also starts the hammer noises' rotation afresh, and a start on a silent
    // engine ends every ramp of its levels and room (after a prepare they rise from 0 over 20 ms),
    // so that what plays does not depend on how long ago the instance was prepared.
    // `params` are the block's: the ramps a start ends stand at them.
    void followTimeline(std::optional<int64_t> position, const EngineParams& params) noexcept;
    // The position of the next sample the engine renders.
    int64_t clockPosition() const noexcept { return clock; }

    // Once no voice sounds and every tail has decayed below tuning::silence::floor (the reverb's:
    // or stopped decaying, ResidueWatch), the tails are set to exact zero: a step of the sound
    // itself, taken whether or not the engine sleeps.
    // From then until a voice or a noise sounds again the engine is silent, and it sleeps: it
    // writes zeros and moves on only its clock and its smoothers (and the room's), which is
    // exactly what working through the silence would do. With sleeping off it works through the
    // silence sample by sample instead, to the same result: for comparisons and tests.
    bool isSilent() const noexcept { return silent; }
    void setSleeping(bool allowed) noexcept { sleepAllowed = allowed; }

    // Rendering offline (a bounce, a freeze): the audio thread may then wait for streamed frames,
    // so no note is ever lost to a slow disk. In real time a late voice fades out instead.
    void setOffline(bool isOffline) noexcept { voiceStreams.setOffline(isOffline); }
    // Voices faded out so far because their streamed frames came too late.
    uint32_t lateVoiceCount() const noexcept { return voiceStreams.lateVoiceCount(); }

    // Takes the shared library for this engine's sample folder, loading it if no instance of the
    // process holds it yet. Called by every prepare: an engine keeps the sounds it has (and the
    // folder they stream from, however the set is replaced meanwhile) until it is prepared again,
    // and then takes the set found there now. Does nothing for sounds put in by useLibrary or by
    // hand; blocks on files.
    void loadSamples();
    // Plays the sounds of `library` from now on (pointer copies; voices still playing the old
    // ones stop), and keeps them through later prepares. Not on the audio thread.
    void useLibrary(std::shared_ptr<const SampleLibrary> newLibrary);

    int activeVoiceCount() const noexcept;

    // How many voices new notes may take, 64 to 256 (limited to that range). Any thread but the
    // audio thread: voices it adds are made ready first (their streams' memory), so a note never
    // waits for it. Lowering it lets the voices above the new count ring out; it cuts nothing.
    void setPolyphony(int voiceCount);
    int polyphony() const noexcept { return voiceLimit.load(std::memory_order_acquire); }

    // The sounds played, copied from the library. Until the first prepare there are none and
    // notes are silent. Tests may put in sounds of their own and set samplesLoaded, which keeps
    // prepare from replacing them.
    std::array<KeySlot, 128> keySlots;
    std::vector<std::shared_ptr<SampleBuffer>> hammerSamples;
    std::shared_ptr<SampleBuffer> pedalDownSample;
    std::shared_ptr<SampleBuffer> pedalUpSample;
    std::array<std::shared_ptr<SampleBuffer>, 128> releaseSamples; // empty where the set has none
    juce::File sampleFolder;
    bool samplesLoaded = false;

    double sampleRate = 48000.0;

    EngineVoicing voicing;
    std::array<std::atomic<uint8_t>, 128> keyStates{};

private:
    // Samples worked through at a time inside a render call: small enough for the per-sample
    // control values and the bus signals to stay in the first-level cache.
    static constexpr int workBlockSize = VoiceGroupRenderer::maximumSamples;
    static constexpr size_t workArraySize = workBlockSize;

    void renderWorkBlock(StereoOut out, int sendOffset, int numSamples, int64_t position);
    bool anythingSounds() const noexcept;
    // The drift's wobble for numSamples samples of the grid cell that ends at cellEnd, gliding
    // after a jump.
    double driftShapeFor(int64_t cellEnd, int numSamples) noexcept;
    // Every sounding voice's rate for numSamples samples of the grid cell that ends at cellEnd:
    // tune, bend and drift.
    void setVoiceRates(const EngineParams& params, int64_t cellEnd, int numSamples) noexcept;
    void settleIfDecayed() noexcept;
    void sleepThrough(StereoOut out, int numSamples) noexcept;
    void settleRamps(const EngineParams& params) noexcept;
    void startNoise(const std::shared_ptr<SampleBuffer>& buffer, NoiseKind kind, float gain, float pan,
                    double rate);
    void startHammerNoise(float gain, float pan, double rate);
    // The sound of a key coming up for a voice whose dampers fall: the key's release recording
    // when the set has one, else the synthesised key noise.
    void startReleaseSound(const Voice& voice);
    void publishKeyStates() noexcept;

    SampleLocations sampleLocations;
    std::shared_ptr<const SampleLibrary> library; // keeps the shared library alive while in use
    bool followsSharedLibrary = false;            // the sounds came from sharedSampleLibrary

    uint64_t noteCounter = 0;
    int32_t noiseCounter = 0;
    std::atomic<int> voiceLimit{defaultPolyphony};
    Voices voices;
    VoiceGroupRenderer voiceGroups;
    VoiceStreams voiceStreams;
    NoiseVoices noiseVoices;

    bool sustainDown = false;
    float sustainAmount = 0.0f;
    bool sostenutoDown = false;
    bool softPedalDown = false;
    float pitchBend = 0.0f;

    EngineSmoothers smoothers;
    std::optional<EngineParams> appliedParams; // what the smoothers and the room were last set to
    int64_t clock = 0; // the position of the next sample rendered
    bool followingTimeline = false;
    bool silent = true; // every tail holds exact zeros and nothing sounds
    bool sleepAllowed = true;
    ResidueWatch residueWatch;
    double lastDriftShape = 0.0; // the wobble the last work block played with
    double driftGlideFrom = 0.0;
    int driftGlideLeft = 0, driftGlideLength = 4800; // 0.1 s at the rate before the first prepare
    MicBuses micBuses;
    OutputStage output;

    // Work arrays of one work block.
    SmoothedRun<workArraySize> controls;
    struct WorkSignals
    {
        std::array<float, workArraySize> lift;
        StereoArrays<workArraySize> voices, noises, mix, presence;
    } work;

    friend struct PianoEngineInspector; // read access for tests

    JUCE_DECLARE_NON_COPYABLE(PianoEngine)
};

} // namespace tesk
