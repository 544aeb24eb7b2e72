// SPDX-License-Identifier: MIT
#include "winlayer/backend.h"

#include "map/outsidetext.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace winlayer {

namespace {

[[noreturn]] void notFound(const std::string& reason) {
    throw std::runtime_error("cannot find the folder of the program: " + reason);
}

} // namespace

// Read from /proc/self/exe, as bytes, so a folder whose name is no UTF-8 works.
std::filesystem::path detail::linuxExecutableDirectory() {
    constexpr const char* kExecutable = "/proc/self/exe";
    // The kernel reports at most PATH_MAX bytes and says ENAMETOOLONG past that.
    std::string name(PATH_MAX, '\0');
    const ssize_t length = ::readlink(kExecutable, name.data(), name.size());
    if (length < 0) {
        notFound(std::string(kExecutable) + ": " + std::system_category().message(errno));
    }
    name.resize(static_cast<std::size_t>(length));
    // An executable that was deleted, with its folder or alone, reads as "NAME (deleted)"; one
    // that was moved still reads as where it was. The name counts only if it leads to the
    // running file.
    struct stat running {};
    struct stat named {};
    if (::stat(kExecutable, &running) != 0 || ::stat(name.c_str(), &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino) {
        notFound("the running program is no longer at " + tilemap::isolated(name) +
                 "; it was moved or deleted");
    }
    return std::filesystem::path(name).parent_path();
}

} // namespace winlayer
