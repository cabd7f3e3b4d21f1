// Converting a whole folder of recordings into the instrument's files, and refusing damaged input
// without leaving anything behind.

#include "ConvertFixtures.h"

#include "core/ConversionError.h"
#include "core/AudioFileOutput.h"
#include "core/PianoSetCheck.h"
#include "core/PianoSetConversion.h"
#include "core/LevelsText.h"
#include "core/SetLayout.h"
#include "core/SoundFilter.h"
#include "core/SoundMeasure.h"
#include "core/SoundShaping.h"
#include "core/StoredSound.h"
#include "samples/SampleBuffer.h"
#include "samples/SampleLibrary.h"
#include "samples/SetLevels.h"

#include <gtest/gtest.h>

namespace tesk::convert
{
namespace
{
// Gains in dB the conversion applies: notes raised 9 dB, releases lowered 12 dB. The level tests
// add these to the recordings' peaks.
constexpr float noteGainDb = 9.0f;
constexpr float releaseGainDb = -12.0f;

// Each instance has its own copy of the recordings and its own empty output folder. By default it
// converts two layers, soft and hard, into output/Samples, which does not exist yet.
struct Conversion
{
    test::FakeRecordings recordings;
    test::ScopedTempFolder output;
    // Declared after recordings and output because members are initialised in declaration order,
    // and settings reads both.
    ConversionSettings settings{recordings.folder.get(),
                                {test::FakeRecordings::softLayer, test::FakeRecordings::hardLayer},
                                noteGainDb,
                                releaseGainDb,
                                output / "Samples"};

    void run() const
    {
        // Progress messages are discarded.
        convertPianoSet(settings, [](const juce::String&) {});
    }

    // All three of the fake recordings' layers.
    void runAllLayers()
    {
        settings.layers = {test::FakeRecordings::softLayer, test::FakeRecordings::middleLayer,
                           test::FakeRecordings::hardLayer};
        run();
    }

    // The conversion failed with a message naming `culprit`, and left no file behind.
    void expectRefusedNaming(const juce::String& culprit) const
    {
        // Only ConversionError is caught; any other exception escapes and fails the test.
        try
        {
            run();
            ADD_FAILURE() << "converted despite " << culprit;
        }
        catch (const ConversionError& error)
        {
            EXPECT_TRUE(juce::String(error.what()).contains(culprit)) << error.what();
        }
        // Counts entries in output, the parent of Samples, so neither the set folder nor any
        // scratch folder may remain.
        EXPECT_EQ(output.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 0)
            << "a file or a scratch folder was left behind";
    }
};

// One stored file: its 16-bit values as written and the gain levels.txt gives them.
struct StoredFile
{
    std::vector<int> values; // both channels, interleaved
    int frames = 0;
    double sampleRate = 0.0;
    unsigned bits = 0, channels = 0;
    // Starts as true so a file that cannot be opened fails the "not floating" check.
    bool floating = true;
    // Stays 0 when levels.txt has no usable line for the file, through value_or.
    float gain = 0.0f;

    int largestMagnitude() const
    {
        int largest = 0;
        for (const int value : values)
            largest = std::max(largest, std::abs(value));
        return largest;
    }
    // The peak as the instrument plays it: the largest stored value times the file's gain from
    // levels.txt.
    float playedPeak() const { return float(largestMagnitude()) * gain; }
};

StoredFile readStored(const juce::File& set, const juce::String& name)
{
    StoredFile stored;
    // Read before opening the WAV, so the gain is known even when the audio is not.
    stored.gain = SetLevels::readFrom(set).levelOf(name).value_or(0.0f);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::FileInputStream(set.getChildFile(name)), true));
    if (reader == nullptr)
        return stored;
    stored.frames = int(reader->lengthInSamples);
    stored.sampleRate = reader->sampleRate;
    stored.bits = reader->bitsPerSample;
    stored.channels = reader->numChannels;
    stored.floating = reader->usesFloatingPointData;
    // JUCE hands integer data over left-aligned in 32 bits: the stored value is the top half.
    std::vector<int> left(size_t(stored.frames)), right(size_t(stored.frames));
    int* channels[] = {left.data(), right.data()};
    reader->read(channels, 2, 0, stored.frames, false);
    for (int i = 0; i < stored.frames; ++i)
        for (const auto* channel : {&left, &right})
            stored.values.push_back((*channel)[size_t(i)] >> 16);
    return stored;
}

// A recording's peak after the rumble filter, which shifts the phases of its lowest partials.
float filteredPeak(const juce::File& recording)
{
    // Filtering the source as well means the expected peak already includes the filter's phase
    // shifts, so the comparisons can hold to 0.05 dB.
    auto audio = readAtPlayedLevel(recording);
    removeDcAndRumble(audio, 48000.0);
    return test::peakOf(audio);
}

float decibels(float gain)
{
    // A zero gain comes out as JUCE's default floor of −100 dB.
    return juce::Decibels::gainToDecibels(gain);
}

TEST(PianoSetConversion, WritesEverySoundAs16BitStereoAt48kHzWithItsLevelInLevelsTxt)
{
    const std::vector<int> twoLayers{test::FakeRecordings::softLayer, test::FakeRecordings::hardLayer};
    const std::vector<int> threeLayers{test::FakeRecordings::softLayer, test::FakeRecordings::middleLayer,
                                       test::FakeRecordings::hardLayer};
    // Each layer count gets a fresh Conversion, because the output folder may be converted into
    // only once.
    for (const auto& layers : {twoLayers, threeLayers})
    {
        SCOPED_TRACE(layers.size());
        Conversion conversion;
        conversion.settings.layers = layers;
        conversion.run();
        const auto& into = conversion.settings.into;

        // levels.txt holds one header line plus one line per sound, hence sounds + 1.
        const int sounds = setSoundCount(int(layers.size()));
        EXPECT_EQ(into.getNumberOfChildFiles(juce::File::findFiles, "*.wav"), sounds);
        EXPECT_TRUE(into.getChildFile("CREDITS.txt").loadFileAsString().contains("CC BY 3.0"));
        const auto levelsText = into.getChildFile(SetLevels::fileName).loadFileAsString();
        EXPECT_FALSE(levelsText.containsChar('\r')) << "levels.txt ends its lines with line feeds alone";
        const auto levelsLines = juce::StringArray::fromLines(levelsText.trim());
        EXPECT_TRUE(levelsLines[0].startsWith("#")) << "levels.txt opens with what its numbers are";
        EXPECT_EQ(levelsLines.size(), sounds + 1);

        for (const auto& file : into.findChildFiles(juce::File::findFiles, false, "*.wav"))
        {
            SCOPED_TRACE(file.getFileName());
            const auto stored = readStored(into, file.getFileName());
            EXPECT_DOUBLE_EQ(stored.sampleRate, 48000.0);
            EXPECT_EQ(stored.bits, 16u);
            EXPECT_FALSE(stored.floating);
            EXPECT_EQ(stored.channels, 2u);
            // Peak-normalised: the louder channel reaches full scale, and the gain is one step's worth.
            EXPECT_EQ(stored.largestMagnitude(), sampleFullScale);
            EXPECT_GT(stored.gain, 0.0f);
        }
        // An empty fault list means the set passes every check the instrument's format needs.
        const auto faults = checkPianoSet(into, int(layers.size()));
        EXPECT_TRUE(faults.isEmpty()) << faults.joinIntoString("\n");
    }
}

TEST(PianoSetConversion, LayersOfARootShareOneLengthAndOnsetAndKeepTheirRecordedLevels)
{
    Conversion conversion;
    conversion.runAllLayers();
    const auto& into = conversion.settings.into;
    // Index steps of 7 over the 30 roots sample five of them: 0, 7, 14, 21 and 28.
    for (int index = 0; index < sampledRootCount; index += 7)
    {
        const int root = sampledRoot(index);
        SCOPED_TRACE(root);
        const auto softest = readStored(into, noteFileName(root, 1));
        for (int layer = 1; layer <= 3; ++layer)
        {
            SCOPED_TRACE(layer);
            const auto stored = readStored(into, noteFileName(root, layer));
            EXPECT_EQ(stored.frames, softest.frames);
            // At most 48 frames is 1 ms at 48 kHz, though recorded layers start up to 0.028 s
            // late. The conversion must therefore align the onsets.
            EXPECT_LE(findOnset(test::readWhole(into.getChildFile(noteFileName(root, layer)))), 48);
            // Ogg Vorbis and the rumble filter move a peak by a fraction of a decibel; the note gain
            // and the ratios between the layers stay.
            const int recorded = conversion.settings.layers[size_t(layer - 1)];
            EXPECT_NEAR(
                decibels(stored.playedPeak()),
                decibels(filteredPeak(noteRecording(conversion.recordings.folder.get(), root, recorded))) +
                    noteGainDb,
                0.05);
            // The nominal check is looser. For example, layer 14 at −6 dBFS plus 9 dB should play
            // near +3 dB, within 1 dB.
            EXPECT_NEAR(decibels(stored.playedPeak()), decibels(test::fakeLayerPeak(recorded)) + noteGainDb,
                        1.0);
        }
    }
}

TEST(PianoSetConversion, ReleasesKeepTheirRelationsBetweenKeysAtTheReleaseGain)
{
    Conversion conversion;
    conversion.run();
    for (int key = lowestKey; key <= highestKey; ++key)
    {
        SCOPED_TRACE(key);
        const auto stored = readStored(conversion.settings.into, releaseFileName(key));
        // For example, the A0 release at 0.3 (about −10.5 dB) should play near −22.5 dB.
        EXPECT_NEAR(decibels(stored.playedPeak()),
                    decibels(filteredPeak(releaseRecording(conversion.recordings.folder.get(), key))) +
                        releaseGainDb,
                    0.05);
        EXPECT_NEAR(decibels(stored.playedPeak()), decibels(test::fakeReleasePeak(key)) + releaseGainDb, 1.0);
    }
}

TEST(PianoSetConversion, PedalsLoseTheirDcOffsetAndRumbleAndKeepTheirLength)
{
    Conversion conversion;
    conversion.run();
    const auto& into = conversion.settings.into;

    // Measured relative to the tone: the recording's offset and rumble sit 16 dB under its peak.
    const auto recorded = readAtPlayedLevel(conversion.recordings / "pedalD1.wav");
    const auto converted = readAtPlayedLevel(into.getChildFile("pedal_down.wav"));
    const auto before = measureSound(recorded);
    const auto after = measureSound(converted);
    // Before conversion the offset and rumble sit within 20 dB of the peak. Afterwards they must
    // be more than 50 dB under it, with the DC offset below 0.1 % of the peak.
    EXPECT_GT(before.belowCutoffDb - before.peakDb, -20.0);
    EXPECT_LT(after.belowCutoffDb - after.peakDb, -50.0);
    EXPECT_LT(std::abs(after.dcOffset) / test::peakOf(converted), 1.0e-3);

    // The 44.1 kHz pedal-up recording is resampled, its duration kept.
    double rate = 0.0;
    const auto pedal = test::readWhole(into.getChildFile("pedal_up.wav"), &rate);
    EXPECT_DOUBLE_EQ(rate, 48000.0);
    // Compared in seconds, within 15 ms, against the same tone as pedalU1 trimmed at 48 kHz.
    EXPECT_NEAR(pedal.getNumSamples() / rate,
                trimToSound(test::makeStruckTone(0.5, 0.01, 0.2f, 0.04)).getNumSamples() / 48000.0, 0.015);
}

TEST(StoredSound, TheFileHoldsTheInstrumentsOwnNormalisedValuesBitForBit)
{
    // Values that land on, beside and halfway between steps, both signs, and beyond full scale.
    juce::AudioBuffer<float> audio(2, 4000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // The left channel swings to ±1.7, beyond full scale, and every seventh sample gets a
        // half-step nudge. The right channel stays within ±0.3.
        audio.setSample(0, i, 1.7f * std::sin(0.013f * float(i)) + (i % 7 == 0 ? 0.5f / 32767.0f : 0.0f));
        audio.setSample(1, i, -0.3f * std::cos(0.021f * float(i)));
    }
    const auto sound = storeSound(audio, 60);
    ASSERT_EQ(sound->numSamples, audio.getNumSamples());
    // Exact float equality: the stored peak maps to sampleFullScale, and the gain scales it back.
    EXPECT_EQ(sound->gain, test::peakOf(audio) / float(sampleFullScale));

    test::ScopedTempFolder folder;
    writeStoredSound(folder / "sound.wav", *sound);
    const auto stored = readStored(folder.get(), "sound.wav");
    ASSERT_EQ(stored.frames, sound->numSamples);
    EXPECT_EQ(stored.bits, 16u);
    // Every frame must match bit for bit, not just sampled ones.
    for (int i = 0; i < sound->numSamples; ++i)
    {
        ASSERT_EQ(stored.values[size_t(2 * i)], sound->left[size_t(i)]) << i;
        ASSERT_EQ(stored.values[size_t(2 * i + 1)], sound->right[size_t(i)]) << i;
    }
}

// The set's format is what the instrument's loader reads: every layer and release it holds comes
// from its file, at the level in levels.txt, with the values as stored.
TEST(PianoSetConversion, TheInstrumentReadsTheConvertedSetAsWritten)
{
    Conversion conversion;
    conversion.runAllLayers();
    const auto& set = conversion.settings.into;
    // May return null; the assert stops the test before any dereference.
    const auto library = loadSampleLibrary(set);
    ASSERT_NE(library, nullptr);

    const auto expectAsStored = [&set](const std::shared_ptr<SampleBuffer>& sound, const juce::String& name)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(sound, nullptr);
        const auto stored = readStored(set, name);
        EXPECT_EQ(sound->gain, stored.gain);
        EXPECT_EQ(sound->length(), stored.frames);
        // Checks every seventh frame, up to the shorter length, so a length mismatch is reported
        // by the check above instead of reading out of range.
        for (int i = 0; i < std::min(sound->numSamples, stored.frames); i += 7)
        {
            ASSERT_EQ(sound->left[size_t(i)], stored.values[size_t(2 * i)]) << i;
            ASSERT_EQ(sound->right[size_t(i)], stored.values[size_t(2 * i + 1)]) << i;
        }
    };
    for (int index = 0; index < sampledRootCount; ++index)
    {
        // keySlots is indexed by note number.
        const auto& slot = library->keySlots[size_t(sampledRoot(index))];
        ASSERT_EQ(slot.layerCount, 3);
        for (int layer = 1; layer <= 3; ++layer)
            expectAsStored(slot.layers[size_t(layer - 1)], noteFileName(sampledRoot(index), layer));
    }
    for (int key = lowestKey; key <= highestKey; ++key)
        expectAsStored(library->releaseSamples[size_t(key)], releaseFileName(key));
    for (int hammer = 1; hammer <= hammerSampleCount; ++hammer)
        expectAsStored(library->hammerSamples[size_t(hammer - 1)], hammerFileName(hammer));
    expectAsStored(library->pedalDownSample, pedalFileNames[0]);
    expectAsStored(library->pedalUpSample, pedalFileNames[1]);
}

TEST(PianoSetCheck, EachKindOfFaultIsNamedOnALineOfItsOwn)
{
    Conversion conversion;
    conversion.run();
    const auto& set = conversion.settings.into;
    const auto tone = [](double silence, double rate = 48000.0)
    { return test::makeStruckTone(0.5, silence, 0.5f, 0.05, rate); };

    // Each change below plants one kind of fault, and the expected list names the line each must
    // produce.
    set.getChildFile("hammer_2.wav").deleteFile();
    set.getChildFile("CREDITS.txt").deleteFile();
    writeWav(set.getChildFile("note_048_v2.wav"), tone(0.0), 48000.0, 16);
    writeWav(set.getChildFile("note_060_v1.wav"), tone(0.01), 48000.0, 16);
    writeWav(set.getChildFile("pedal_up.wav"), tone(0.0, 44100.0), 44100.0, 16);
    writeWav(set.getChildFile("release_050.wav"), tone(0.0), 48000.0, 32);
    writeWav(set.getChildFile("release_051.wav"), tone(0.0), 48000.0, 24);
    juce::AudioBuffer<float> mono(1, 1000);
    mono.clear();
    writeWav(set.getChildFile("release_052.wav"), mono, 48000.0, 16);
    const auto levels = set.getChildFile(SetLevels::fileName);
    // Renaming release_053's line leaves that file without a line, and the extra word makes
    // hammer_1's line unusable.
    levels.replaceWithText(levels.loadFileAsString()
                               .replace("release_053.wav", "release_999.wav")
                               .replace("hammer_1.wav ", "hammer_1.wav loud "));

    // Checked as a two-layer set, like the one converted.
    const auto faults = checkPianoSet(set, 2).joinIntoString("\n");
    for (const auto* expected :
         {"hammer_2.wav: missing", "CREDITS.txt: missing", "note_048_v2.wav: 24000 frames",
          "note_060_v1.wav: onset 10", "pedal_up.wav: 44100 Hz",
          "release_050.wav: 32-bit float, not 16-bit PCM", "release_051.wav: 24-bit, not 16-bit PCM",
          "release_052.wav: 1 channels, not 2", "release_053.wav: no usable line in levels.txt",
          "hammer_1.wav: no usable line in levels.txt"})
        EXPECT_TRUE(faults.contains(expected)) << expected << " not in\n" << faults;
}

TEST(PianoSetCheck, TheLayerCountIsTakenFromTheFilesAndComparedWithTheOneAskedFor)
{
    Conversion conversion;
    conversion.run();
    const auto& set = conversion.settings.into;
    EXPECT_EQ(countSetLayers(set), 2);
    EXPECT_TRUE(checkPianoSet(set).isEmpty());
    // Without a count, the set is checked against the layers counted from its files; asking for 3
    // reports the mismatch.
    EXPECT_TRUE(checkPianoSet(set, 3).joinIntoString("\n").contains("2 layers, expected 3"));

    // One stray third layer makes a three-layer set with all its other third layers missing.
    set.getChildFile(noteFileName(60, 2)).copyFileTo(set.getChildFile(noteFileName(60, 3)));
    const auto faults = checkPianoSet(set);
    EXPECT_TRUE(faults.joinIntoString("\n").contains("note_021_v3.wav: missing"))
        << faults.joinIntoString("\n");
    // Gives 29 missing third layers plus one missing level line, 30 in all.
    EXPECT_EQ(faults.size(), sampledRootCount - 1 + 1)
        << "the 29 other roots' v3, and no level for the stray one";
}

TEST(LevelsText, GainsReadBackThroughTheInstrumentsReaderAsTheSameFloats)
{
    // Gains near the edges of float precision; exact equality holds only if levelsText writes
    // enough digits to round-trip each one.
    const std::vector<SoundLevel> written{{"a.wav", 1.0f / 32767.0f}, {"b.wav", 3.0517578e-05f},
                                          {"c.wav", 0.123456789f},    {"d.wav", 7.0e-9f},
                                          {"e.wav", 1.46234e-4f},     {"f.wav", 0.999999940f}};
    test::ScopedTempFolder folder;
    // Written without a Unicode header and with line feeds, as the conversion writes it.
    ASSERT_TRUE((folder / SetLevels::fileName).replaceWithText(levelsText(written), false, false, "\n"));
    const auto read = SetLevels::readFrom(folder.get());
    for (const auto& level : written)
    {
        ASSERT_TRUE(read.levelOf(level.file).has_value()) << level.file;
        EXPECT_EQ(*read.levelOf(level.file), level.gain) << level.file;
    }
}

TEST(PianoSetConversion, DamagedTruncatedOrMissingInputIsRefusedAndNothingIsWritten)
{
    const struct
    {
        const char* what;
        juce::String file;
        std::function<void(const juce::File&)> spoil;
    } cases[] = {
        {"not audio at all", "C4v14.ogg",
         [](const juce::File& f) { f.replaceWithText("this is no recording"); }},
        {"an Ogg file cut short mid-note", "A0v6.ogg",
         [](const juce::File& f)
         {
             juce::MemoryBlock bytes;
             f.loadFileAsData(bytes);
             // Keeps only the first third of the bytes, cutting the Ogg stream mid-note.
             f.replaceWithData(bytes.getData(), bytes.getSize() / 3);
         }},
        {"a WAV file cut short", "pedalU1.wav",
         [](const juce::File& f)
         {
             juce::MemoryBlock bytes;
             f.loadFileAsData(bytes);
             // Keeps half the bytes, so the WAV header promises more data than the file holds.
             f.replaceWithData(bytes.getData(), bytes.getSize() / 2);
         }},
        {"a missing key-release recording", "rel40.ogg", [](const juce::File& f) { f.deleteFile(); }},
        {"a missing hammer recording", "rel87.ogg", [](const juce::File& f) { f.deleteFile(); }},
    };
    for (const auto& spoiled : cases)
    {
        SCOPED_TRACE(spoiled.what);
        Conversion conversion;
        // Spoils this Conversion's own copy, which FakeRecordings makes for each instance.
        spoiled.spoil(conversion.recordings / spoiled.file);
        conversion.expectRefusedNaming(spoiled.file);
    }
}

TEST(PianoSetConversion, AnExistingFolderIsNeverWrittenInto)
{
    Conversion conversion;
    ASSERT_TRUE(conversion.settings.into.createDirectory());
    conversion.settings.into.getChildFile("mine.txt").replaceWithText("keep");
    EXPECT_THROW(conversion.run(), ConversionError);
    // The conversion must throw before writing anything, leaving only mine.txt.
    EXPECT_EQ(conversion.settings.into.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST(PianoSetConversion, RecordingNamesFollowTheRecordingsSpelling)
{
    const std::pair<int, const char*> names[] = {{21, "A0"}, {24, "C1"},  {27, "D#1"}, {30, "F#1"},
                                                 {60, "C4"}, {105, "A7"}, {108, "C8"}};
    for (const auto& [note, name] : names)
        EXPECT_EQ(recordingNoteName(note), name);

    // The key-release recordings count the keys from A0.
    const std::pair<int, const char*> releases[] = {{21, "rel1.ogg"}, {60, "rel40.ogg"}, {108, "rel88.ogg"}};
    for (const auto& [key, name] : releases)
        EXPECT_EQ(releaseRecording(juce::File("/r"), key).getFileName(), name);
}

} // namespace
} // namespace tesk::convert
