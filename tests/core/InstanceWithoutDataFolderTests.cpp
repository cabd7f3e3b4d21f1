#include "core/TeskPianoProcessor.h"
#include "support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace tesk
{
namespace
{

// Points both data-folder roots at `folder` for the life of the object, then puts back what the
// test program had set.
class DataFoldersAt
{
public:
    explicit DataFoldersAt(const juce::File& folder)
        : home(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {})),
          dirs(juce::SystemStats::getEnvironmentVariable("XDG_DATA_DIRS", {}))
    {
        setenv("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_DATA_DIRS", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~DataFoldersAt()
    {
        setenv("XDG_DATA_HOME", home.toRawUTF8(), 1);
        setenv("XDG_DATA_DIRS", dirs.toRawUTF8(), 1);
    }

private:
    juce::String home, dirs;
};

// A host that scans the plug-in, or opens a project and reads the state back, never has the
// instance prepared: none of that may look at, create or fail on the data folders.
TEST(InstanceWithoutDataFolder, ConstructsSavesAndRestoresWithoutTouchingIt)
{
    const test::ScopedTempFolder root;
    const auto plainFile = root / "plain-file";
    plainFile.replaceWithText("not a folder");
    const auto locked = root / "locked";
    locked.createDirectory();
    chmod(locked.getFullPathName().toRawUTF8(), 0);

    const std::pair<const char*, juce::File> folders[] = {
        {"absent", root / "absent/data"},
        {"under a plain file", plainFile.getChildFile("data")},
        {"unreadable", locked.getChildFile("data")},
    };
    for (const auto& [name, folder] : folders)
    {
        SCOPED_TRACE(name);
        const DataFoldersAt data(folder);

        juce::MemoryBlock saved;
        {
            TeskPianoProcessor original;
            original.setCurrentProgram(3);
            original.apvts.getParameter("reverb")->setValueNotifyingHost(0.9f);
            original.getStateInformation(saved);
            EXPECT_FALSE(original.engine.samplesLoaded);
        }
        TeskPianoProcessor restored;
        restored.setStateInformation(saved.getData(), int(saved.getSize()));
        EXPECT_EQ(restored.getCurrentProgram(), 3);
        EXPECT_NEAR(restored.apvts.getParameter("reverb")->getValue(), 0.9f, 1.0e-6f);
        EXPECT_EQ(restored.getProgramName(3), restored.getProgramName(restored.getCurrentProgram()));
        EXPECT_FALSE(restored.engine.samplesLoaded);

        EXPECT_FALSE(folder.exists());
    }
    EXPECT_FALSE((root / "absent").exists());
    EXPECT_EQ(plainFile.loadFileAsString(), "not a folder");

    chmod(locked.getFullPathName().toRawUTF8(), 0700);
}

} // namespace
} // namespace tesk
