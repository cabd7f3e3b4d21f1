// Converting a whole folder of recordings into the instrument's files, and refusing damaged input
// without leaving anything behind.

#include "ConvertFixtures.h"

#include "core/AudioFileOutput.h"
#include "core/ConversionError.h"
#include "core/PianoSetCheck.h"
#include "core/PianoSetConversion.h"
#include "core/SoundShaping.h"
#include "samples/KeyMapLayout.h"

#include <gtest/gtest.h>

namespace tesk::convert
{
namespace
{
struct Conversion
{
    test::FakeRecordings recordings;
    test::ScopedTempFolder output;
    ConversionSettings settings{recordings.folder.get(), test::FakeRecordings::softLayer,
                                test::FakeRecordings::hardLayer, 9.0f, output / "Samples"};

    void run() const
    {
        convertPianoSet(settings, [](const juce::String&) {});
    }

    // The conversion failed with a message naming `culprit`, and left no file behind.
    void expectRefusedNaming(const juce::String& culprit) const
    {
        try
        {
            run();
            ADD_FAILURE() << "converted despite " << culprit;
        }
        catch (const ConversionError& error)
        {
            EXPECT_TRUE(juce::String(error.what()).contains(culprit)) << error.what();
        }
        EXPECT_EQ(output.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 0)
            << "a file or a scratch folder was left behind";
    }
};

// The fixture's hard layers peak at -6 dBFS, so the 9 dB gain takes them above full scale: the
// files must hold that level, not clip it.
TEST(PianoSetConversion, WritesEverySoundAt48kHzWithLayersOfOneLengthAtTheGivenGain)
{
    Conversion conversion;
    conversion.run();
    const auto& into = conversion.settings.into;

    EXPECT_EQ(into.getNumberOfChildFiles(juce::File::findFiles, "*.wav"), 65);
    EXPECT_TRUE(into.getChildFile("CREDITS.txt").loadFileAsString().contains("CC BY 3.0"));

    const float gain = juce::Decibels::decibelsToGain(conversion.settings.noteGainDb);
    for (int index = 0; index < sampledRootCount; index += 7)
    {
        const int root = sampledRoot(index);
        SCOPED_TRACE(root);
        double softRate = 0.0, hardRate = 0.0;
        const auto soft =
            test::readWhole(into.getChildFile(juce::String::formatted("note_%03d_v1.wav", root)), &softRate);
        const auto hard =
            test::readWhole(into.getChildFile(juce::String::formatted("note_%03d_v2.wav", root)), &hardRate);
        EXPECT_DOUBLE_EQ(softRate, 48000.0);
        EXPECT_DOUBLE_EQ(hardRate, 48000.0);
        EXPECT_EQ(soft.getNumSamples(), hard.getNumSamples());
        EXPECT_LE(findOnset(soft), 48);
        EXPECT_LE(findOnset(hard), 48);
        // Ogg Vorbis moves a peak by a fraction of a decibel; the gain and the ratio stay.
        EXPECT_NEAR(juce::Decibels::gainToDecibels(test::peakOf(hard)),
                    juce::Decibels::gainToDecibels(test::FakeRecordings::hardPeak * gain), 0.5);
        EXPECT_NEAR(juce::Decibels::gainToDecibels(test::peakOf(hard) / test::peakOf(soft)),
                    test::FakeRecordings::layerRatioDb, 0.5);
    }

    // The 44.1 kHz pedal recording is resampled, its duration kept.
    double rate = 0.0;
    const auto pedal = test::readWhole(into.getChildFile("pedal_down.wav"), &rate);
    EXPECT_DOUBLE_EQ(rate, 48000.0);
    EXPECT_NEAR(pedal.getNumSamples() / rate,
                trimToSound(test::makeStruckTone(0.5, 0.01, 0.3f, 0.04)).getNumSamples() / 48000.0, 0.015);
}

TEST(PianoSetCheck, AConvertedSetPassesAndEachKindOfFaultIsNamed)
{
    Conversion conversion;
    conversion.run();
    const auto& set = conversion.settings.into;
    EXPECT_TRUE(checkPianoSet(set).isEmpty()) << checkPianoSet(set).joinIntoString("\n");

    set.getChildFile("hammer_2.wav").deleteFile();
    writeWav(set.getChildFile("note_048_v2.wav"), test::makeStruckTone(0.5, 0.0, 0.5f, 0.05), 48000.0, 24);
    writeWav(set.getChildFile("note_060_v1.wav"), test::makeStruckTone(0.9, 0.01, 0.5f, 0.05), 48000.0, 24);
    writeWav(set.getChildFile("pedal_up.wav"), test::makeStruckTone(0.5, 0.0, 0.5f, 0.05, 44100.0), 44100.0,
             24);

    const auto faults = checkPianoSet(set);
    for (const auto* expected : {"hammer_2.wav: missing", "note_048_v2.wav: 24000 frames",
                                 "note_060_v1.wav: onset 10", "pedal_up.wav: 44100 Hz"})
        EXPECT_TRUE(faults.joinIntoString("\n").contains(expected)) << expected;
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
             f.replaceWithData(bytes.getData(), bytes.getSize() / 3);
         }},
        {"a WAV file cut short", "pedalU1.wav",
         [](const juce::File& f)
         {
             juce::MemoryBlock bytes;
             f.loadFileAsData(bytes);
             f.replaceWithData(bytes.getData(), bytes.getSize() / 2);
         }},
        {"missing", "rel87.ogg", [](const juce::File& f) { f.deleteFile(); }},
    };
    for (const auto& spoiled : cases)
    {
        SCOPED_TRACE(spoiled.what);
        Conversion conversion;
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
    EXPECT_EQ(conversion.settings.into.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST(PianoSetConversion, RecordingNamesFollowTheRecordingsSpelling)
{
    const std::pair<int, const char*> names[] = {{21, "A0"}, {24, "C1"},  {27, "D#1"}, {30, "F#1"},
                                                 {60, "C4"}, {105, "A7"}, {108, "C8"}};
    for (const auto& [note, name] : names)
        EXPECT_EQ(recordingNoteName(note), name);
}

} // namespace
} // namespace tesk::convert
