/*
 * Checks the embedded image resources: the order of the name and file name lists, lookup by name,
 * refusal of wrong names, and that each blob decodes as a PNG of the expected size and alpha. The
 * pictures table is the single source for every test here, so its order must match
 * namedResourceList. nameHash repeats the lookup's hash so its values can be pinned.
 */
#include "TeskAssets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace tesk::test
{
namespace
{
// One embedded resource: its lookup name, original file name, data pointer and byte size, and the
// pixel size it must decode to.
struct Picture
{
    const char* resourceName;
    const char* fileName;
    const char* data;
    int size;
    int width, height;
};

const Picture pictures[] = {
    {"ui_background_3d_png", "ui_background_3d.png", TeskAssets::ui_background_3d_png,
     TeskAssets::ui_background_3d_pngSize, 1800, 1272},
    {"logo_mark_png", "logo_mark.png", TeskAssets::logo_mark_png, TeskAssets::logo_mark_pngSize, 217, 256},
    {"logo_badge_full_png", "logo_badge_full.png", TeskAssets::logo_badge_full_png,
     TeskAssets::logo_badge_full_pngSize, 635, 527},
};

// Multiplies by 31 and adds each byte as unsigned; the unsigned arithmetic wraps on overflow, and
// the result is read back as signed. For "ab": 31 × 97 + 98 = 3105.
int32_t nameHash(const char* name)
{
    uint32_t hash = 0;
    for (auto* c = name; *c != 0; ++c)
        hash = 31u * hash + static_cast<uint8_t>(*c);
    return static_cast<int32_t>(hash);
}
} // namespace

TEST(EmbeddedImages, NamesAndFileNamesAreListedInOrder)
{
    ASSERT_EQ(TeskAssets::namedResourceListSize, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(TeskAssets::namedResourceList[i], pictures[i].resourceName);
        EXPECT_STREQ(TeskAssets::originalFilenames[i], pictures[i].fileName);
    }
}

// Pins the hash of each name, then checks that lookup by name returns the same data pointer and
// size as the table and the matching original file name.
TEST(EmbeddedImages, LookupByNameHashesTheName)
{
    EXPECT_EQ(nameHash("ui_background_3d_png"), -1964684607);
    EXPECT_EQ(nameHash("logo_mark_png"), -582724149);
    EXPECT_EQ(nameHash("logo_badge_full_png"), 265641641);

    for (const auto& picture : pictures)
    {
        int size = -1;
        EXPECT_EQ(TeskAssets::getNamedResource(picture.resourceName, size), picture.data);
        EXPECT_EQ(size, picture.size);
        EXPECT_STREQ(TeskAssets::getNamedResourceOriginalFilename(picture.resourceName), picture.fileName);
    }
}

TEST(EmbeddedImages, WrongNamesFindNothing)
{
    // Nothing but the exact resource name may match: not the file name, other case, a missing
    // suffix, an empty string, a trailing space or a null pointer. Size must then be set to 0, and
    // the file name lookup is not asked about null.
    const char* wrong[] = {"logo_mark.png", "LOGO_MARK_PNG", "logo_mark", "", "ui_background_3d_png ", nullptr};
    for (const auto* name : wrong)
    {
        int size = -1;
        EXPECT_EQ(TeskAssets::getNamedResource(name, size), nullptr) << (name ? name : "null");
        EXPECT_EQ(size, 0);
        if (name != nullptr)
        {
            EXPECT_EQ(TeskAssets::getNamedResourceOriginalFilename(name), nullptr) << name;
        }
    }
}

TEST(EmbeddedImages, DecodeToTheirPixelSizes)
{
    for (const auto& picture : pictures)
    {
        // The size is checked first so that comparing the eight-byte PNG signature cannot read
        // past the data.
        ASSERT_GT(picture.size, 8);
        EXPECT_EQ(std::memcmp(picture.data, "\x89PNG\r\n\x1a\n", 8), 0) << picture.fileName;
        const auto image = juce::ImageFileFormat::loadFrom(picture.data, static_cast<size_t>(picture.size));
        ASSERT_TRUE(image.isValid()) << picture.fileName;
        EXPECT_EQ(image.getWidth(), picture.width) << picture.fileName;
        EXPECT_EQ(image.getHeight(), picture.height) << picture.fileName;
        EXPECT_TRUE(image.hasAlphaChannel()) << picture.fileName;
    }
}

TEST(EmbeddedImages, BackgroundIsOpaqueAndEmblemStandsOnTransparency)
{
    const auto background = juce::ImageFileFormat::loadFrom(TeskAssets::ui_background_3d_png,
                                                             static_cast<size_t>(TeskAssets::ui_background_3d_pngSize));
    // Both corners and two inner points of the background must be fully opaque.
    for (const auto& at : {juce::Point<int>{0, 0}, {1799, 1271}, {900, 430}, {410, 940}})
        EXPECT_EQ(background.getPixelAt(at.x, at.y).getAlpha(), 255);

    const auto emblem = juce::ImageFileFormat::loadFrom(TeskAssets::logo_mark_png,
                                                        static_cast<size_t>(TeskAssets::logo_mark_pngSize));
    // The emblem's corner must be fully transparent, while a point on its body must be opaque and
    // near-white, within 2 per channel.
    EXPECT_EQ(emblem.getPixelAt(0, 0).getAlpha(), 0);
    const auto body = emblem.getPixelAt(60, 180);
    EXPECT_EQ(body.getAlpha(), 255);
    EXPECT_NEAR(body.getRed(), 0xf0, 2);
    EXPECT_NEAR(body.getGreen(), 0xee, 2);
    EXPECT_NEAR(body.getBlue(), 0xea, 2);
}

} // namespace tesk::test
