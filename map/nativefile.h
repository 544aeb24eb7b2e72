// SPDX-License-Identifier: MIT
// What the map file reader and writer need of the operating system, with one implementation per
// system (posix/nativefile.cpp, win32/nativefile.cpp). Only the map library and its tests
// use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tilemap::detail {

// A path as UTF-8 text, for messages: Windows' UTF-16 names converted, elsewhere the bytes as
// they are; its controls and ill-formed bytes escaped and the whole isolated (map/outsidetext.h).
std::string pathText(const std::filesystem::path& path);

// A regular file open for reading. Opening never blocks and never waits for a writer: whatever
// the name turns out to be is opened first and checked afterwards, so a pipe or a device swapped
// in after a check is refused all the same.
class InputFile {
public:
    // Throws MapFileError "cannot open NAME for reading: REASON"; a directory's reason is the
    // system's text for it, anything else that is not a regular file's "it is not a regular file".
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // In bytes, as the file system reports it; files under /proc report 0 whatever they hold.
    std::uint64_t size() const { return mSize; }

    // Up to count bytes; 0 at the end of the file, or on a failure, which error then holds.
    std::size_t read(char* buffer, std::size_t count, std::error_code& error);

private:
    std::intptr_t mHandle = -1; // the system's descriptor or handle
    std::uint64_t mSize = 0;
};

// Puts bytes in place of the file at path so that the file is either left as it was or holds
// them all: they go to a new file beside it (unnamed until complete where the file system allows,
// so a killed save leaves nothing), which is synced and then renamed over it. Refuses what a
// plain open for writing would refuse (a read-only file, unless root) and anything but a regular
// file or a missing one. A symbolic link stays and the file it leads to is replaced. That file
// keeps its permission bits, and its owner and group where the process may set them; a new one
// gets 0666 less the umask. The rename splits hard links: the other names keep the old bytes.
// Where the folder takes no new file, or lets only the file's owner replace it (a sticky folder
// such as /tmp), but the file may be written, it is overwritten in place, the one save that is
// not atomic. Throws MapFileError.
void replaceFile(const std::filesystem::path& path, std::string_view bytes);

// On by default. Tests turn it off to run the named temporary file that replaceFile falls back to
// where the file system has no unnamed ones.
void setUnnamedTemporaryFiles(bool allowed);

} // namespace tilemap::detail
