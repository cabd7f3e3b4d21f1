/*
 * Holds a sample folder open by descriptor, so its files are looked up inside that very directory
 * even after its path names another one. open takes a shared, non-blocking flock on the directory
 * and gives nothing while another holder has it exclusively. The constructor records the device
 * and inode that identity reports and isAt compares against the path. stampOf and openFile stat or
 * open names relative to the held descriptor. DescriptorInputStream reads an open file with pread
 * from its own position.
 */
#include "samples/SetFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk
{

namespace
{
int64_t modifiedNsOf(const struct stat& info)
{
#if defined(__APPLE__)
    // Seconds and nanoseconds joined: 2 s and 500 ns give 2000000500.
    return int64_t(info.st_mtimespec.tv_sec) * 1000000000 + info.st_mtimespec.tv_nsec;
#else
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
}

FileStamp stampFrom(const struct stat& info)
{
    // exists is true only for a regular file, so a directory of that name stamps as no file.
    return {S_ISREG(info.st_mode), int64_t(info.st_size), modifiedNsOf(info), uint64_t(info.st_ino)};
}
} // namespace

std::shared_ptr<const SetFolder> SetFolder::open(const juce::File& folder)
{
    // O_DIRECTORY makes the open fail when the path is not a directory, which gives an empty
    // pointer.
    const int descriptor = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    // A folder an installer holds exclusively is being removed. A file system without locks
    // (some network ones) simply has none: the folder is still held open.
    while (::flock(descriptor, LOCK_SH | LOCK_NB) != 0)
    {
        // An interrupted flock is retried; any error other than EWOULDBLOCK ends the loop with the
        // descriptor kept.
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
        {
            ::close(descriptor);
            return {};
        }
        break;
    }
    return std::shared_ptr<const SetFolder>(new SetFolder(descriptor, folder));
}

SetFolder::SetFolder(int descriptor, const juce::File& folder) : fd(descriptor), path(folder)
{
    struct stat info{};
    if (::fstat(fd, &info) == 0)
    {
        device = uint64_t(info.st_dev);
        inode = uint64_t(info.st_ino);
    }
}

SetFolder::~SetFolder()
{
    ::close(fd); // and with it the lock
}

bool SetFolder::isAt(const juce::File& folder) const
{
    struct stat info{};
    // True only when the path still names the held directory; a folder renamed away or replaced
    // has another device or inode.
    return ::stat(folder.getFullPathName().toRawUTF8(), &info) == 0 && uint64_t(info.st_dev) == device &&
           uint64_t(info.st_ino) == inode;
}

juce::String SetFolder::identity() const
{
    return juce::String(juce::int64(device)) + ":" + juce::String(juce::int64(inode));
}

FileStamp SetFolder::stampOf(const std::string& name) const
{
    struct stat info{};
    // Resolved inside the held directory, not by path, and following symbolic links; a missing
    // name gives an empty stamp.
    if (::fstatat(fd, name.c_str(), &info, 0) != 0)
        return {};
    return stampFrom(info);
}

int SetFolder::openFile(const std::string& name, FileStamp& stamp) const
{
    const int file = ::openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
    {
        stamp = {};
        return -1;
    }
    // The stamp comes from the descriptor just opened, so it describes the very file that will be
    // read.
    stamp = stampOfOpen(file);
    return file;
}

FileStamp SetFolder::stampOfOpen(int descriptor)
{
    struct stat info{};
    if (::fstat(descriptor, &info) != 0)
        return {};
    return stampFrom(info);
}

DescriptorInputStream::DescriptorInputStream(int descriptor) : fd(descriptor) {}

DescriptorInputStream::~DescriptorInputStream()
{
    if (fd >= 0)
        ::close(fd);
}

juce::int64 DescriptorInputStream::getTotalLength()
{
    // The length comes from one fstat and is then cached; a failed fstat caches 0.
    if (length < 0)
    {
        struct stat info{};
        length = ::fstat(fd, &info) == 0 ? juce::int64(info.st_size) : 0;
    }
    return length;
}

bool DescriptorInputStream::isExhausted()
{
    return position >= getTotalLength();
}

bool DescriptorInputStream::setPosition(juce::int64 newPosition)
{
    // Negative positions clamp to 0; a position past the end is accepted, and reads there return
    // nothing.
    position = juce::jmax(juce::int64(0), newPosition);
    return true;
}

int DescriptorInputStream::read(void* destination, int bytes)
{
    int got = 0;
    while (got < bytes)
    {
        // pread at position plus got leaves the descriptor's own offset untouched; the loop goes
        // on after short reads until all bytes are in, end of file or an error.
        const auto n = ::pread(fd, static_cast<char*>(destination) + got, size_t(bytes - got), off_t(position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += int(n);
    }
    position += got;
    // cameShort stays set once any read delivered less than it asked for.
    cameShort = cameShort || got < bytes;
    return got;
}

} // namespace tesk
