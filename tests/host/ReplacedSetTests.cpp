// scripts/get-piano.sh replacing the recorded set while the built VST3, loaded here as a host loads
// it, plays from it (the installed set is found damaged, so the script installs a whole one). The packages are fakes (tests/piano-install/fake-packages.sh) with notes long
// enough to stream; two sets of them differ in length. The script runs as a user runs it, into the
// instrument's own data folder, while an instance renders.
//
// What must hold: the playing instance keeps set A, note for note as an instance that saw no swap
// plays it (no click, no frame of B), also for notes struck after the swap, until it is prepared
// again; a new instance, and the old one once prepared again, play B; A stays on disk, retired,
// while any instance holds it, and is removed once the last one lets it go.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace tesk::hosttest
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double passageSeconds = 5.0;
constexpr double swapBySeconds = 2.4; // the rendering waits here for the script to finish
constexpr double laterNotesSeconds = 2.5;

const juce::File repository{TESK_TEST_REPOSITORY};

juce::File productFolder()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}))
        .getChildFile("Sabrune Audio/Tesk Piano");
}

juce::Array<juce::File> retiredSets()
{
    return productFolder().findChildFiles(juce::File::findDirectories, false, ".tesk-piano-retired.*");
}

// Runs a shell command line, its output into `log`; false when it could not start.
bool startShell(juce::ChildProcess& process, const juce::String& commandLine, const juce::File& log)
{
    return process.start(juce::StringArray{"/bin/sh", "-c", commandLine + " >" + log.getFullPathName().quoted() + " 2>&1"});
}

int runShell(const juce::String& commandLine, const juce::File& log, int timeoutMs = 600000)
{
    juce::ChildProcess process;
    if (!startShell(process, commandLine, log) || !process.waitForProcessToFinish(timeoutMs))
        return -1;
    return int(process.getExitCode());
}

// Fake packages and the environment that makes get-piano.sh fetch them.
struct Packages
{
    juce::File folder;
    juce::String environment; // to put before the script's command line

    Packages(const juce::File& where, double decayScale) : folder(where)
    {
        const auto log = where.getSiblingFile(where.getFileName() + ".log");
        const auto made = runShell("bash " + repository.getChildFile("tests/piano-install/fake-packages.sh").getFullPathName().quoted() + " "
                                       + folder.getFullPathName().quoted() + " " + juce::String(TESK_TEST_FAKE_RECORDINGS).quoted()
                                       + " --layers 7,12 --decay-scale " + juce::String(decayScale),
                                   log);
        EXPECT_EQ(made, 0) << log.loadFileAsString();
        environment = "PATH=" + folder.getChildFile("bin").getFullPathName().quoted() + ":\"$PATH\" TESK_PIANO_PINNED="
                      + folder.getChildFile("pinned.sha512").getFullPathName().quoted()
                      + " TESK_PIANO_CONVERT=" + juce::String(TESK_TEST_CONVERTER).quoted() + " XDG_CACHE_HOME="
                      + folder.getChildFile("cache").getFullPathName().quoted();
    }

    juce::String installCommand() const
    {
        return environment + " bash " + repository.getChildFile("scripts/get-piano.sh").getFullPathName().quoted() + " --layers 2";
    }
};

int samplesAt(double seconds)
{
    return int(std::lround(seconds * rate));
}

// A chord struck at 0.1 s, then three more keys at laterNotesSeconds, all left to ring out.
juce::MidiBuffer eventsOfBlock(int start)
{
    juce::MidiBuffer midi;
    const auto at = [&](double seconds, const juce::MidiMessage& message)
    {
        const int sample = samplesAt(seconds) - start;
        if (sample >= 0 && sample < blockSize)
            midi.addEvent(message, sample);
    };
    for (const int note : {48, 55, 60, 64})
        at(0.1, juce::MidiMessage::noteOn(1, note, 0.8f));
    for (const int note : {50, 62, 67})
        at(laterNotesSeconds, juce::MidiMessage::noteOn(1, note, 0.6f));
    return midi;
}

// Renders the passage's blocks from sample `from` on until `until` (both block-aligned), after
// each block asking `keepGoing`.
void renderPassage(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& out, int from, int until,
                   const std::function<bool()>& keepGoing = {}, int* reached = nullptr)
{
    juce::AudioBuffer<float> block(std::max(instance.getTotalNumOutputChannels(), 2), blockSize);
    int start = from;
    for (; start < until; start += blockSize)
    {
        if (keepGoing && !keepGoing())
            break;
        block.clear();
        auto midi = eventsOfBlock(start);
        instance.processBlock(block, midi);
        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom(channel, start, block, channel, 0, blockSize);
    }
    if (reached != nullptr)
        *reached = start;
}

juce::AudioBuffer<float> renderWhole(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> out(2, samplesAt(passageSeconds) / blockSize * blockSize);
    out.clear();
    renderPassage(instance, out, 0, out.getNumSamples());
    return out;
}

float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double from = 0.0,
                        double to = passageSeconds)
{
    float most = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = samplesAt(from); i < std::min({a.getNumSamples(), b.getNumSamples(), samplesAt(to)}); ++i)
            most = std::max(most, std::abs(a.getSample(channel, i) - b.getSample(channel, i)));
    return most;
}

double rmsBetween(const juce::AudioBuffer<float>& audio, double from, double to)
{
    return audio.getRMSLevel(0, samplesAt(from), samplesAt(to) - samplesAt(from));
}

bool eventually(const std::function<bool()>& condition, int ms = 15000)
{
    for (int waited = 0; waited < ms && !condition(); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return condition();
}
} // namespace

TEST(ReplacedSet, GetPianoReplacingTheSetUnderAPlayingInstance)
{
    const test::ScopedTempFolder work;
    // Set A's notes last 1.6 to 2.2 s, set B's 2.2 to 3.0 s: both stream past their first 0.5 s.
    const Packages setA(work.get().getChildFile("packages-a"), 8.0);
    const Packages setB(work.get().getChildFile("packages-b"), 11.0);
    const auto installLog = work.get().getChildFile("install.log");
    ASSERT_EQ(runShell(setA.installCommand(), installLog), 0) << installLog.loadFileAsString();
    ASSERT_TRUE(productFolder().getChildFile("Samples/note_060_v1.wav").existsAsFile());

    // An instance that never sees a swap, and the one that plays through it.
    auto untouched = loadPreparedPlugin(rate, blockSize);
    const auto reference = renderWhole(*untouched.instance);
    ASSERT_GT(rmsBetween(reference, 0.7, 1.2), 1e-4) << "set A does not sound past its held frames";
    auto playing = loadPreparedPlugin(rate, blockSize);
    juce::AudioBuffer<float> played(2, reference.getNumSamples());
    played.clear();
    const int swapFrom = samplesAt(1.0) / blockSize * blockSize;
    renderPassage(*playing.instance, played, 0, swapFrom);

    // A file of set A goes (one no note here plays), so the script no longer finds a whole set
    // there: it installs set B while the instance goes on playing (a block every 5 ms), up to
    // swapBySeconds at most; then the instance waits for it.
    ASSERT_TRUE(productFolder().getChildFile("Samples/release_108.wav").deleteFile());
    juce::ChildProcess install;
    const auto swapLog = work.get().getChildFile("swap.log");
    ASSERT_TRUE(startShell(install, setB.installCommand(), swapLog));
    int reached = swapFrom;
    renderPassage(*playing.instance, played, swapFrom, samplesAt(swapBySeconds) / blockSize * blockSize,
                  [&]
                  {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      return install.isRunning();
                  },
                  &reached);
    ASSERT_TRUE(install.waitForProcessToFinish(600000));
    ASSERT_EQ(install.getExitCode(), 0u) << swapLog.loadFileAsString();
    EXPECT_TRUE(swapLog.loadFileAsString().contains("still played by a running instance")) << swapLog.loadFileAsString();
    ASSERT_EQ(retiredSets().size(), 1) << "set A is retired while instances play it";

    // The notes that were playing, and the ones struck now, after the swap: still set A.
    renderPassage(*playing.instance, played, reached, played.getNumSamples());
    EXPECT_LT(largestDifference(played, reference), 1e-6f) << "the instance that played through the swap sounds otherwise";

    // A new instance takes set B, whose notes ring on where set A's have died away. (Between the
    // strikes, so that the hammer noises, which take turns from instance to instance, are not
    // compared.)
    auto next = loadPreparedPlugin(rate, blockSize);
    const auto playedB = renderWhole(*next.instance);
    const float aToB = largestDifference(playedB, reference, 1.3, 2.4);
    EXPECT_GT(aToB, 1e-3f) << "the new instance plays set A";
    EXPECT_GT(rmsBetween(playedB, 2.0, 2.4), 2.0 * rmsBetween(reference, 2.0, 2.4));

    // Prepared again, the instance that played set A takes set B too.
    playing.instance->releaseResources();
    playing.instance->prepareToPlay(rate, blockSize);
    const auto replayed = renderWhole(*playing.instance);
    EXPECT_LT(largestDifference(replayed, playedB, 1.3, 2.4), aToB / 100.0f) << "the instance prepared again plays set A";

    // Set A is still held by the untouched instance; once that goes, the retired set goes too.
    EXPECT_EQ(retiredSets().size(), 1);
    untouched.instance.reset();
    EXPECT_TRUE(eventually([] { return retiredSets().isEmpty(); })) << "the retired set A was not removed";
    EXPECT_TRUE(productFolder().getChildFile("Samples/note_060_v1.wav").existsAsFile());
}

} // namespace tesk::hosttest
