#pragma once

#include "samples/FileStamp.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tesk
{


// The folder a library was read from, held open (one descriptor) with a shared lock for as long as
// the library lives, so that its sounds stay readable whatever happens to the folder's name:
//
// - Streamed files are opened relative to the held folder, never by path. A set moved elsewhere
//   (scripts/get-piano.sh retires the old set by renaming it before the new one takes its name)
//   is still the folder the voices read from, and its files are still the files they started with.
// - The shared lock (flock) tells an installer the folder is in use: it removes a retired set only
//   once it can take the folder's exclusive lock, that is once no library of any process holds it.
//   A folder already locked exclusively is being removed, and is not opened.
//
// A file removed or rewritten in place (a user copying files by hand) is noticed by its stamp,
// and the voice fades where its good frames end; it is never read as the recording it replaced.
class SetFolder
{
public:
    // The folder at `folder`, opened and share-locked; empty when it is not a folder, cannot be
    // opened or is being removed (an installer holds it exclusively).
    static std::shared_ptr<const SetFolder> open(const juce::File& folder);

    ~SetFolder();
    SetFolder(const SetFolder&) = delete;
    SetFolder& operator=(const SetFolder&) = delete;

    // The path it was opened at; the folder itself may have been moved since.
    const juce::File& openedAt() const noexcept { return path; }
    // Still the folder found at `folder` (not moved away or replaced there since).
    bool isAt(const juce::File& folder) const;
    // "device:inode" of the folder itself.
    juce::String identity() const;

    // The stamp of one of its files, by name (stat calls only).
    FileStamp stampOf(const std::string& name) const;
    // One of its files opened for reading, by name, with the stamp of what was opened: -1 when
    // there is no such file.
    int openFile(const std::string& name, FileStamp& stamp) const;

    // The stamp of an open file.
    static FileStamp stampOfOpen(int fd);

private:
    SetFolder(int descriptor, const juce::File& folder);

    int fd = -1;
    uint64_t device = 0, inode = 0;
    juce::File path;
};

// A file read through a descriptor of its own (positioned reads, so no other reader of the same
// file moves it). It notes a read that comes back short: JUCE's WAV reader fills what the file
// no longer holds with zeros, which for a file cut short while it plays are a cut-off note, not a
// quiet one. Closes the descriptor when it goes.
class DescriptorInputStream final : public juce::InputStream
{
public:
    explicit DescriptorInputStream(int descriptor);
    ~DescriptorInputStream() override;

    bool cameShort = false;
    int descriptor() const noexcept { return fd; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override;
    int read(void* destination, int bytes) override;

private:
    int fd = -1;
    juce::int64 position = 0;
    juce::int64 length = -1;
};

} // namespace tesk
