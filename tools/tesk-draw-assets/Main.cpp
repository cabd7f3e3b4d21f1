/*
 * Draws three images with the tesk::art functions and writes each as a PNG into the folder named
 * by the single argument, resolved against the working directory. It prints each written file's
 * path, pixel size and byte count, and stops with exit code 1 at the first file that cannot be
 * written.
 */
#include "BackgroundArt.h"
#include "EmblemArt.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writePng(const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to a file that already exists, so the old file is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tesk-draw-assets <output folder>\n";
        // A wrong argument count exits with 2, a failed write with 1.
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();

    const std::pair<const char*, juce::Image> pictures[] = {
        {"ui_background_3d.png", tesk::art::drawBackground()},
        {"logo_mark.png", tesk::art::drawEmblem()},
        {"logo_badge_full.png", tesk::art::drawBadge()},
    };

    // Files are written in the array's order, so a failure leaves the earlier ones in place.
    for (const auto& [name, image] : pictures)
    {
        const auto file = folder.getChildFile(name);
        if (!writePng(image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << " " << image.getWidth() << " x " << image.getHeight() << ", "
                  << file.getSize() << " bytes\n";
    }
    return 0;
}
