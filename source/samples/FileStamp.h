#pragma once

#include <cstdint>

namespace tesk
{

// What a file of a set is: it is the same recording while all four stay the same. A file replaced
// by a rename has another inode; one rewritten in place has another size or modification time.
struct FileStamp
{
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t inode = 0;

    bool operator==(const FileStamp& other) const noexcept
    {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs && inode == other.inode;
    }
    bool operator!=(const FileStamp& other) const noexcept { return !(*this == other); }
};

} // namespace tesk
