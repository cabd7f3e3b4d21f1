/*
 * Checks how tesk::SampleLocations finds its three search roots: the per-user and system-wide
 * support folders and the Samples folder inside the bundle that holds the running module. On Linux
 * the support folders come from HOME and the XDG data variables; on macOS they are the Application
 * Support folders. The Linux test changes the process environment through ScopedEnvironment, which
 * puts back every variable it touched when it goes out of scope, so each case starts from the
 * runner's own values.
 */
#include "samples/SampleLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value())
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void set(const char* name, const char* value)
    {
        // Must come before the change, so the saved value is the one from before this object
        // touched the variable.
        remember(name);
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }

private:
    void remember(const char* name)
    {
        // Only the first value seen for a name is kept; otherwise a second set of the same name
        // would save the test's own value and restore that.
        for (const auto& entry : saved)
            if (entry.first == name)
                return;
        const char* old = std::getenv(name);
        // An unset variable is saved as nullopt, so the destructor unsets it rather than setting
        // it to an empty string.
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

#if JUCE_LINUX
TEST(SampleLocations, LinuxFollowsTheXdgDataFolders)
{
    struct Case
    {
        const char* dataHome;
        const char* dataDirs;
        const char* user;
        const char* system;
    };
    // An absolute XDG_DATA_HOME is used as given, while unset, empty or relative falls back to
    // HOME/.local/share. For XDG_DATA_DIRS an empty leading entry is skipped, but a list starting
    // with a relative entry gives /usr/local/share, not the /usr/share after it.
    const Case cases[] = {
        { "/srv/user-data", "/opt/share:/usr/share", "/srv/user-data", "/opt/share" },
        { nullptr, nullptr, "/home/fixture-user/.local/share", "/usr/local/share" },
        { "", "", "/home/fixture-user/.local/share", "/usr/local/share" },
        { "relative/data", "relative/share:/usr/share", "/home/fixture-user/.local/share", "/usr/local/share" },
        { "/srv/d", ":/opt/second", "/srv/d", "/opt/second" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.dataHome ? c.dataHome : "(unset)") << " | "
                                        << (c.dataDirs ? c.dataDirs : "(unset)"));
        // A fresh object per case, so one case's variables are restored before the next case sets
        // its own.
        ScopedEnvironment environment;
        environment.set("HOME", "/home/fixture-user");
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("XDG_DATA_DIRS", c.dataDirs);
        const auto locations = tesk::SampleLocations::forThisMachine();
        EXPECT_EQ(locations.userSupport.getFullPathName(), c.user);
        EXPECT_EQ(locations.systemSupport.getFullPathName(), c.system);
    }
}
#endif

#if JUCE_MAC
TEST(SampleLocations, MacUsesTheApplicationSupportFolders)
{
    const auto locations = tesk::SampleLocations::forThisMachine();
    EXPECT_EQ(locations.systemSupport.getFullPathName(), "/Library/Application Support");
    EXPECT_EQ(locations.userSupport, juce::File("~/Library/Application Support"));
}
#endif

// Where hosts install the bundles, and where each keeps its samples.
TEST(SampleLocations, BundleSamplesSitInTheBundlesResourcesFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/Library/Audio/Plug-Ins/VST3/Tesk Piano.vst3/Contents/MacOS/Tesk Piano",
          "/Library/Audio/Plug-Ins/VST3/Tesk Piano.vst3/Contents/Resources/Samples" },
        { "/Applications/Tesk Piano.app/Contents/MacOS/Tesk Piano",
          "/Applications/Tesk Piano.app/Contents/Resources/Samples" },
        { "/usr/lib/vst3/Tesk Piano.vst3/Contents/x86_64-linux/Tesk Piano.so",
          "/usr/lib/vst3/Tesk Piano.vst3/Contents/Resources/Samples" },
    };
    // Each module sits one folder below Contents, in MacOS or a platform folder such as
    // x86_64-linux; the result swaps that folder for Resources/Samples.
    for (const auto& [module, samples] : cases)
        EXPECT_EQ(tesk::SampleLocations::bundleSamplesFor(juce::File(module)).getFullPathName(), samples);
}

TEST(SampleLocations, ThisMachineLooksInTheBundleOfTheRunningModule)
{
    const auto module = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto samples = tesk::SampleLocations::forThisMachine().bundleSamples;
    EXPECT_EQ(samples, tesk::SampleLocations::bundleSamplesFor(module));
    // The grandparent of the samples folder is the bundle's Contents folder, which must hold the
    // executable running these tests.
    EXPECT_TRUE(module.isAChildOf(samples.getParentDirectory().getParentDirectory()));
}

} // namespace
