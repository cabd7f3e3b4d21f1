#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tesk::render
{

// An output written beside its destination under a temporary name and moved into place only when
// complete, so a failed or interrupted run never leaves a partial file behind.
class OutputFile
{
public:
    // Throws Failure when the destination's folder is missing or the file cannot be created there.
    explicit OutputFile(const juce::File& destination);

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write; close every stream on it before commit().
    const juce::File& temporary() const { return temporaryFile.getFile(); }

    // Replaces the destination with the finished file. Throws Failure when the move fails.
    void commit();

private:
    juce::File destination;
    juce::TemporaryFile temporaryFile;
};

} // namespace tesk::render
