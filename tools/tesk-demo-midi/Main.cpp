#include "DemoPerformance.h"

#include <iostream>

// Usage: tesk-demo-midi OUTPUT.mid
int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tesk-demo-midi OUTPUT.mid\n";
        return 1;
    }

    const auto destination = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    if (!destination.getParentDirectory().isDirectory())
    {
        std::cerr << "tesk-demo-midi: error: the folder " << destination.getParentDirectory().getFullPathName()
                  << " does not exist\n";
        return 1;
    }

    // Written beside the destination and moved into place, so a failure leaves no partial file.
    juce::TemporaryFile temporary(destination, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        written = tesk::demo::makeDemoPerformance().writeTo(*stream);
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (!written || !temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "tesk-demo-midi: error: cannot write " << destination.getFullPathName() << "\n";
        return 1;
    }
    std::cout << destination.getFullPathName() << "\n";
    return 0;
}
