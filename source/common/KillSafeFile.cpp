#include "common/KillSafeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tesk::KillSafeFile
{

namespace
{
constexpr const char* temporaryMarker = ".tmp-";

// ".NAME.tmp-PID-N": hidden, so folder listings that skip hidden files never show it, and without
// the target's extension, so a search for that extension never finds a half-written file.
juce::File temporaryFor(const juce::File& target)
{
    // Threads of one process writing the same target each get a name of their own.
    static std::atomic<int> counter{0};
    return target.getSiblingFile("." + target.getFileName() + temporaryMarker + juce::String(getpid()) + "-" +
                                 juce::String(counter++));
}

// The process that wrote a temporary file of ours, or 0 for any other name.
int writerOf(const juce::File& temporary)
{
    const auto name = temporary.getFileName();
    const auto writer = name.fromLastOccurrenceOf(temporaryMarker, false, false);
    const auto pid = writer.upToFirstOccurrenceOf("-", false, false);
    const auto number = writer.fromFirstOccurrenceOf("-", false, false);
    if (!name.startsWithChar('.') || !name.contains(temporaryMarker) || pid.isEmpty() || number.isEmpty() ||
        !pid.containsOnly("0123456789") || !number.containsOnly("0123456789"))
        return 0;
    return pid.getIntValue();
}

bool isRunning(int pid)
{
    return kill(pid, 0) == 0 || errno != ESRCH;
}
} // namespace

juce::Array<juce::File> temporaryFilesIn(const juce::File& folder)
{
    juce::Array<juce::File> found;
    for (const auto& file :
         folder.findChildFiles(juce::File::findFiles, false, juce::String(".*") + temporaryMarker + "*"))
        if (writerOf(file) != 0)
            found.add(file);
    return found;
}

void removeAbandonedIn(const juce::File& folder)
{
    // This process's own are in use by another of its threads; a writer that no longer runs was
    // killed or crashed mid-write.
    for (const auto& temporary : temporaryFilesIn(folder))
        if (const int writer = writerOf(temporary); writer != getpid() && !isRunning(writer))
            temporary.deleteFile();
}

bool write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& writeContent)
{
    removeAbandonedIn(target.getParentDirectory());

    const auto temporary = temporaryFor(target);
    bool written = false;
    {
        juce::FileOutputStream out(temporary);
        if (out.openedOk() && out.truncate().wasOk())
        {
            written = writeContent(out);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }
    // replaceFileIn renames, replacing the target in one step (File::moveFileTo would delete the
    // target first, and a kill between the two would leave neither file).
    if (written && temporary.replaceFileIn(target))
        return true;
    temporary.deleteFile();
    return false;
}

bool replaceWithData(const juce::File& target, const void* data, size_t size)
{
    return write(target, [data, size](juce::OutputStream& out) { return out.write(data, size); });
}

bool replaceWithText(const juce::File& target, const juce::String& text)
{
    return write(target,
                 [&text](juce::OutputStream& out) { return out.writeText(text, false, false, "\n"); });
}

bool copy(const juce::File& source, const juce::File& target)
{
    juce::FileInputStream in(source);
    if (!in.openedOk())
        return false;
    const auto size = source.getSize();
    return write(target,
                 [&in, size](juce::OutputStream& out) { return out.writeFromInputStream(in, -1) == size; });
}

} // namespace tesk::KillSafeFile
