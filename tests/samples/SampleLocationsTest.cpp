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
        remember(name);
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }

private:
    void remember(const char* name)
    {
        for (const auto& entry : saved)
            if (entry.first == name)
                return;
        const char* old = std::getenv(name);
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

#if JUCE_LINUX
TEST(SampleLocations, LinuxFollowsTheXdgDataFolders)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    struct Case
    {
        const char* dataHome;
        const char* dataDirs;
        juce::File user;
        juce::File system;
    };
    const Case cases[] = {
        { "/srv/user-data", "/opt/share:/usr/share", juce::File("/srv/user-data"), juce::File("/opt/share") },
        { nullptr, nullptr, home.getChildFile(".local/share"), juce::File("/usr/local/share") },
        { "", "", home.getChildFile(".local/share"), juce::File("/usr/local/share") },
        { "relative/data", "relative/share:/usr/share", home.getChildFile(".local/share"),
          juce::File("/usr/local/share") },
        { "/srv/d", ":/opt/second", juce::File("/srv/d"), juce::File("/opt/second") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.dataHome ? c.dataHome : "(unset)") << " | "
                                        << (c.dataDirs ? c.dataDirs : "(unset)"));
        ScopedEnvironment environment;
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("XDG_DATA_DIRS", c.dataDirs);
        const auto locations = tesk::SampleLocations::forThisMachine();
        EXPECT_EQ(locations.userSupport, c.user);
        EXPECT_EQ(locations.systemSupport, c.system);
    }
}
#endif

TEST(SampleLocations, BundleSamplesSitInTheBundlesContentsFolder)
{
    // The module binary is Contents/<platform folder>/<name>; its samples are Contents/Resources/Samples.
    const auto module = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(tesk::SampleLocations::forThisMachine().bundleSamples,
              module.getParentDirectory().getParentDirectory().getChildFile("Resources").getChildFile("Samples"));
}

} // namespace
