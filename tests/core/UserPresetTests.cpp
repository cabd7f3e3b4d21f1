/*
 * Checks user presets kept as .tpreset files in a folder. It covers which names are refused and
 * with what message, saving, listing, loading and deleting across instances that share the folder,
 * that saving again replaces a file whole, that write failures are reported, and that damaged
 * files change nothing. It also checks the name shown for the current preset, including the " *"
 * mark once the sound no longer matches the file and after a project is reopened. saveUserPreset
 * returns an empty string on success and a message otherwise, while loadUserPreset and
 * deleteUserPreset return whether they succeeded.
 */
#include "core/TeskPianoProcessor.h"
#include "ParameterTestSupport.h"
#include "support/ScopedTempFolder.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

using test::allValues;
using test::setPlain;

// Collects names in the order the processor lists them, so comparisons against a StringArray check
// the order as well.
juce::StringArray listedNames(const TeskPianoProcessor& processor)
{
    juce::StringArray names;
    for (const auto& entry : processor.userPresets().entries())
        names.add(entry.name);
    return names;
}

// folder is declared before processor, so it exists before the processor is pointed at it and is
// removed only after the processor is gone. Each test gets a new, empty folder.
struct UserPresetFixture : ::testing::Test
{
    UserPresetFixture() { processor.setUserPresetFolder(folder.get()); }

    test::ScopedTempFolder folder;
    TeskPianoProcessor processor;
};

TEST_F(UserPresetFixture, UnusableNamesAreRefusedWithAClearMessage)
{
    // Each pair holds a name and a fragment its refusal message must contain. The cases cover
    // blank names, path separators and other reserved characters, control characters, edge spaces,
    // a leading dot, device names in any case even with an extension, 65 characters, and factory
    // preset names matched without regard to case.
    const std::pair<juce::String, const char*> refused[]{
        {"", "Type a name"},
        {"   ", "Type a name"},
        {"a/b", "cannot contain"},
        {"..\\up", "cannot contain"},
        {"../../etc/passwd", "cannot contain"},
        {"what?", "cannot contain"},
        {juce::String("tab") + juce::String::charToString('\t') + "name", "control characters"},
        {" leading", "space"},
        {"trailing ", "space"},
        {".hidden", "dot"},
        {"..", "dot"},
        {"CON", "system keeps"},
        {"lpt1", "system keeps"},
        {"nul.txt", "system keeps"},
        {juce::String::repeatedString("x", 65), "at most 64 characters"},
        {"Hall", "factory preset"},
        {"original", "factory preset"},
    };
    for (const auto& [name, message] : refused)
    {
        const auto problem = processor.saveUserPreset(name);
        EXPECT_TRUE(problem.contains(message)) << "\"" << name << "\" gave \"" << problem << "\"";
    }
    // Hidden files are ignored and directories are counted. Zero entries means no refused name
    // left a file or folder behind.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories
                                                 | juce::File::ignoreHiddenFiles),
              0)
        << "nothing was written for a refused name";

    // Three names that must be accepted: exactly 64 characters (so the limit is inclusive), a name
    // that only starts with a reserved device name, and non-ASCII text given as UTF-8.
    for (const juce::String& accepted : {juce::String::repeatedString("x", 64), juce::String("Con brio"),
                                        juce::String::fromUTF8("Nocturne \xe2\x99\xaa \xc3\xa9t\xc3\xa9")})
        EXPECT_EQ(processor.saveUserPreset(accepted), "") << accepted;
}

TEST_F(UserPresetFixture, SaveListLoadDeleteRoundTrip)
{
    processor.applyPreset(6);
    setPlain(processor, "reverb", 0.2f);
    setPlain(processor, "vol", -6.0f);
    ASSERT_EQ(processor.saveUserPreset("Warm hall"), "");
    // A successful save makes the saved name the one shown.
    EXPECT_EQ(processor.getPresetDisplayName(), "Warm hall");
    const auto saved = allValues(processor);

    processor.applyPreset(1);
    ASSERT_EQ(processor.saveUserPreset("alpha"), "");
    ASSERT_EQ(processor.saveUserPreset("Zed"), "");

    // A second instance sharing the folder sees them, in alphabetical order.
    TeskPianoProcessor other;
    other.setUserPresetFolder(folder.get());
    // "Warm hall" falls between "alpha" and "Zed", so names are sorted without regard to case. A
    // plain byte order would put both capitalised names before "alpha".
    EXPECT_EQ(listedNames(other), juce::StringArray({"alpha", "Warm hall", "Zed"}));

    // Files are named after the preset with a .tpreset extension.
    const auto text = (folder / "Warm hall.tpreset").loadFileAsString();
    EXPECT_TRUE(text.contains("version=\"1\"")) << text;
    // The program that was current at save time is written as the voicing attribute.
    EXPECT_TRUE(text.contains("voicing=\"6\"")) << text;

    ASSERT_TRUE(other.loadUserPreset(folder / "Warm hall.tpreset"));
    EXPECT_EQ(allValues(other), saved);
    EXPECT_EQ(other.getCurrentProgram(), 6) << "plays with the voicing it was saved with";
    EXPECT_EQ(other.getPresetDisplayName(), "Warm hall");
    // Loading a user preset does not add programs; the host still sees only the factory list.
    EXPECT_EQ(other.getNumPrograms(), 10) << "the host's programs stay the factory presets";

    // A factory preset or a restored state takes the bar back.
    other.applyPreset(2);
    EXPECT_EQ(other.getPresetDisplayName(), "Bright");

    ASSERT_TRUE(other.loadUserPreset(folder / "Warm hall.tpreset"));
    // Deleted through the second instance, yet the first instance's list below no longer has it.
    EXPECT_TRUE(other.deleteUserPreset("Warm hall"));
    EXPECT_EQ(listedNames(processor), juce::StringArray({"alpha", "Zed"}));
    // With the preset gone, the shown name falls back to the current program's name; program 6 is
    // "Hall".
    EXPECT_EQ(other.getPresetDisplayName(), "Hall") << "the deleted preset's name is no longer shown";
    // Deleting a name that no longer exists reports failure.
    EXPECT_FALSE(other.deleteUserPreset("Warm hall"));
}

TEST_F(UserPresetFixture, SavingOverAPresetReplacesItWhole)
{
    setPlain(processor, "hammers", 0.1f);
    ASSERT_EQ(processor.saveUserPreset("Mine"), "");
    setPlain(processor, "hammers", 0.9f);
    // Saving under an existing name succeeds and overwrites it; the list still holds only one
    // "Mine".
    ASSERT_EQ(processor.saveUserPreset("Mine"), "");
    EXPECT_EQ(listedNames(processor), juce::StringArray({"Mine"}));
    setPlain(processor, "hammers", 0.5f);
    ASSERT_TRUE(processor.loadUserPreset(folder / "Mine.tpreset"));
    // The load brings back 0.9, the value from the second save, not 0.5 or the first save's 0.1.
    EXPECT_NEAR(processor.apvts.getRawParameterValue("hammers")->load(), 0.9f, 1.0e-6f);
}

TEST_F(UserPresetFixture, AFolderThatCannotBeWrittenIsReportedNotIgnored)
{
    const auto blocked = folder / "blocked";
    // A plain file sits where the folder should be, so the folder cannot be created and nothing
    // can be written into it.
    blocked.replaceWithText("a file where the folder should be");
    processor.setUserPresetFolder(blocked);
    EXPECT_TRUE(processor.saveUserPreset("Mine").contains("could not be written"));
    // After a failed save the shown name stays the default program's name.
    EXPECT_EQ(processor.getPresetDisplayName(), "Original");
}

TEST_F(UserPresetFixture, DamagedOrForeignFilesChangeNothing)
{
    // Files that must all be rejected: empty, not XML, a plugin state document instead of a
    // preset, another version, no version, voicings 10 and -1 outside the ten programs, a preset
    // with only one parameter, an unclosed element, and one holding only a comment.
    const char* const damaged[]{
        "",
        "not xml at all",
        R"(<TeskPianoParams presetIndex="2"><PARAM id="reverb" value="0.1"/></TeskPianoParams>)",
        R"(<TeskPianoPreset version="2" voicing="1"/>)",
        R"(<TeskPianoPreset voicing="1"/>)",
        R"(<TeskPianoPreset version="1" voicing="10"/>)",
        R"(<TeskPianoPreset version="1" voicing="-1"/>)",
        R"(<TeskPianoPreset version="1" voicing="1"><PARAM id="reverb" value="0.1"/></TeskPianoPreset>)",
        R"(<TeskPianoPreset version="1" voicing="1"><PARAM id="reverb" value="0.1"></TeskPianoPreset>)",
        R"(<TeskPianoPreset version="1" voicing="1"><!-- --></TeskPianoPreset>)",
    };

    processor.applyPreset(4);
    setPlain(processor, "reverb", 0.33f);
    const auto before = allValues(processor);

    std::vector<juce::File> files{juce::File(TESK_TEST_FIXTURES).getChildFile("damaged-user-preset.tpreset")};
    for (const auto* text : damaged)
    {
        // A new, unused file name for every text, so no case overwrites another.
        files.push_back(folder.get().getNonexistentChildFile("bad", ".tpreset", false));
        files.back().replaceWithText(text);
    }
    // A whole preset with one value that is not a number, or one that a float cannot hold.
    {
        UserPresetContent content;
        for (const auto& parameter : parameterTable)
            content.values.emplace_back(parameter.id, 0.5f);
        const auto whole = folder / "whole.tpreset";
        whole.replaceWithText(UserPresetFile::textOf(content));
        // The base file with every parameter at 0.5 must be readable, so each variant below fails
        // only because of its one changed value.
        ASSERT_TRUE(processor.isReadableUserPreset(whole)) << "the same preset with numbers only is readable";
        // "loud" is not a number. 1e300, -4e38 and 1e39 all lie beyond a float's largest magnitude
        // of about 3.4e38.
        for (const auto* value : {"loud", "1e300", "-4e38", "1e39"})
        {
            files.push_back(folder / (juce::String("value ") + value + ".tpreset"));
            // Only the first parameter's value is replaced; the rest of the file stays valid.
            files.back().replaceWithText(UserPresetFile::textOf(content).replaceFirstOccurrenceOf(
                "value=\"0.5\"", juce::String("value=\"") + value + "\""));
        }
    }

    for (const auto& file : files)
    {
        EXPECT_FALSE(processor.isReadableUserPreset(file)) << file.getFileName();
        EXPECT_FALSE(processor.loadUserPreset(file)) << file.getFileName();
        EXPECT_EQ(allValues(processor), before) << file.getFileName();
        EXPECT_EQ(processor.getCurrentProgram(), 4) << file.getFileName();
        // Program 4 is "Cinema"; a rejected file must not change the shown name either.
        EXPECT_EQ(processor.getPresetDisplayName(), "Cinema") << file.getFileName();
    }
}

} // namespace
} // namespace tesk

namespace tesk
{
namespace
{
using test::saveState;

// A saved project remembers the user preset it came from. On reopening, the name is shown plainly
// while the file still matches the project's values, and with " *" once the file has changed or
// gone.
TEST_F(UserPresetFixture, AReopenedProjectShowsItsUserPresetMarkedOnceItNoLongerMatches)
{
    processor.applyPreset(6);
    setPlain(processor, "reverb", 0.2f);
    ASSERT_EQ(processor.saveUserPreset("Warm hall"), "");
    const auto project = saveState(processor);

    // Each call builds a fresh instance on the shared folder and restores the same saved project
    // into it, as a host reopening the project would.
    const auto reopen = [this, &project] {
        auto reopened = std::make_unique<TeskPianoProcessor>();
        reopened->setUserPresetFolder(folder.get());
        reopened->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
        return reopened;
    };

    EXPECT_EQ(reopen()->getPresetDisplayName(), "Warm hall");
    // currentUserPresetName gives the name while it still matches, so the editor can offer to save
    // over it or delete it.
    EXPECT_EQ(reopen()->currentUserPresetName(), "Warm hall") << "offered for saving over and deleting";

    // Changed by another instance since the project was saved.
    TeskPianoProcessor other;
    other.setUserPresetFolder(folder.get());
    ASSERT_TRUE(other.loadUserPreset(folder / "Warm hall.tpreset"));
    setPlain(other, "hammers", 0.9f);
    ASSERT_EQ(other.saveUserPreset("Warm hall"), "");
    // The file now has a different hammers value, so the reopened sound no longer matches it.
    EXPECT_EQ(reopen()->getPresetDisplayName(), "Warm hall *");

    // Deleted since.
    ASSERT_TRUE(other.deleteUserPreset("Warm hall"));
    const auto reopened = reopen();
    EXPECT_EQ(reopened->getPresetDisplayName(), "Warm hall *");
    EXPECT_EQ(reopened->getCurrentProgram(), 6);
    EXPECT_NEAR(reopened->apvts.getRawParameterValue("reverb")->load(), 0.2f, 1.0e-6f) << "the project's sound";
    // A reopened project whose preset file is gone still saves to the same bytes, keeping the
    // remembered name.
    EXPECT_EQ(saveState(*reopened), project) << "the name stays with the project";

    // A factory preset chosen afterwards takes the bar back, and the next save forgets the name.
    reopened->applyPreset(2);
    EXPECT_EQ(reopened->getPresetDisplayName(), "Bright");
    // After a factory preset is applied, the saved state carries no trace of the user preset's
    // name.
    EXPECT_FALSE(saveState(*reopened).toString().contains("Warm hall"));
}

TEST_F(UserPresetFixture, MovingAControlMarksThePresetAndPlayingThePedalDoesNot)
{
    setPlain(processor, "hammers", 0.1f);
    ASSERT_EQ(processor.saveUserPreset("Mine"), "");
    // The sustain pedal is played, not part of the sound, so moving it does not mark the preset as
    // changed.
    setPlain(processor, "sustain", 1.0f);
    EXPECT_EQ(processor.getPresetDisplayName(), "Mine");
    setPlain(processor, "tune", 0.5f);
    EXPECT_EQ(processor.getPresetDisplayName(), "Mine *");
    setPlain(processor, "tune", 0.0f);
    // The mark comes from comparing the current values with the saved ones rather than from a flag
    // set on any change.
    EXPECT_EQ(processor.getPresetDisplayName(), "Mine") << "moved back, it matches again";
    // Switching programs away and back, then loading the file again, shows the name without a
    // mark.
    processor.setCurrentProgram(3);
    processor.setCurrentProgram(0);
    ASSERT_TRUE(processor.loadUserPreset(folder / "Mine.tpreset"));
    EXPECT_EQ(processor.getPresetDisplayName(), "Mine");
}

TEST_F(UserPresetFixture, StatesWithoutAUserPresetShowTheFactoryName)
{
    ASSERT_EQ(processor.saveUserPreset("Mine"), "");
    const juce::String xml = R"(<TeskPianoParams presetIndex="4"><PARAM id="hammers" value="0.7"/></TeskPianoParams>)";
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), block);
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    // A state with no user preset name shows the name of its program, here program 4.
    EXPECT_EQ(processor.getPresetDisplayName(), processor.getProgramName(4));

    // A name no preset file could have is shown as a changed preset, and nothing is read for it.
    const juce::String odd = R"(<TeskPianoParams presetIndex="4" userPreset="../../etc/passwd"/>)";
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(odd), block);
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    // The name is shown as it stands, with " *" appended.
    EXPECT_EQ(processor.getPresetDisplayName(), "../../etc/passwd *");
}

} // namespace
} // namespace tesk
