/*
 * An output written to a hidden temporary file beside the destination. The constructor checks the
 * folder and creates that file, and commit moves the finished file over the destination.
 */
#include "OutputFile.h"

#include "Failure.h"

namespace tesk::render
{

namespace
{
// Runs in the member initialiser, so the checks happen before the TemporaryFile is built from the
// destination.
juce::File checkedDestination(const juce::File& destination)
{
    const auto folder = destination.getParentDirectory();
    if (!folder.isDirectory())
        throw Failure("cannot write " + destination.getFullPathName().toStdString() + ": the folder "
                      + folder.getFullPathName().toStdString() + " does not exist");
    if (destination.isDirectory())
        throw Failure("cannot write " + destination.getFullPathName().toStdString() + ": it is a folder");
    return destination;
}
} // namespace

OutputFile::OutputFile(const juce::File& destinationToWrite)
    : destination(checkedDestination(destinationToWrite)),
      temporaryFile(destination, juce::TemporaryFile::useHiddenFile)
{
    // Creating the file now proves the folder is writable before any slow work starts.
    if (!temporary().create())
        throw Failure("cannot write " + destination.getFullPathName().toStdString()
                      + ": the folder is not writable");
}

void OutputFile::commit()
{
    // If commit is never reached, the TemporaryFile deletes its file when destroyed.
    if (!temporaryFile.overwriteTargetFileWithTemporary())
        throw Failure("cannot replace " + destination.getFullPathName().toStdString());
}

} // namespace tesk::render
