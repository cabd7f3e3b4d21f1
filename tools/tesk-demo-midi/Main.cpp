/*
 * Command-line tool that writes the demo MIDI performance to the one path given, resolved against
 * the working directory. The file is written through OutputFile's temporary file, and commit is
 * called only after the write succeeded. A Failure is reported on stderr with exit code 1, and on
 * success the full path is printed.
 */
#include "DemoPerformance.h"
#include "Failure.h"
#include "OutputFile.h"

#include <iostream>

namespace
{
// True when the whole performance reached the file.
bool writeDemoPerformance(const juce::File& file)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr || !tesk::demo::makeDemoPerformance().writeTo(*stream))
        return false;
    // Flushing first means an error from writing the buffered bytes shows up in the status checked
    // next.
    stream->flush();
    return stream->getStatus().wasOk();
}
} // namespace

// Usage: tesk-demo-midi OUTPUT.mid
int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tesk-demo-midi OUTPUT.mid\n";
        return 1;
    }

    const auto destination = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    try
    {
        tesk::render::OutputFile output(destination);
        if (!writeDemoPerformance(output.temporary()))
            throw tesk::render::Failure("cannot write " + destination.getFullPathName().toStdString());
        output.commit();
    }
    catch (const tesk::render::Failure& failure)
    {
        std::cerr << "tesk-demo-midi: error: " << failure.what() << "\n";
        return 1;
    }
    std::cout << destination.getFullPathName() << "\n";
    return 0;
}
