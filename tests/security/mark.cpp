// SPDX-License-Identifier: MIT
// Linked into each library the tests plant: loading the library leaves the file
// "<its own path>.loaded", so a test sees which planted code ran.
#include <dlfcn.h>

#include <fstream>
#include <string>

namespace {

__attribute__((constructor)) void leaveMark() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&leaveMark), &info) && info.dli_fname)
        std::ofstream(std::string(info.dli_fname) + ".loaded") << "loaded\n";
}

} // namespace
