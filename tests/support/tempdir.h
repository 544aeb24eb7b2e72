// SPDX-License-Identifier: MIT
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh folder of its own under the system's temporary folder (mkdtemp: a unique name, made
// atomically, private to the user; on Windows a random name), removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // Windows has no mkdtemp: a random name, made only if it is not there yet.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && mPath.empty(); ++attempt) {
            const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                               ("tilemap_tests." + std::to_string(random()));
            if (std::filesystem::create_directory(path))
                mPath = path;
        }
        if (mPath.empty())
            throw std::runtime_error("no free name for a temporary folder");
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tilemap_tests.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        mPath = pattern;
#endif
    }
    ~TempDir() {
        // A test may have taken its own rights away to see a read failure.
        std::error_code ignored;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(mPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const {
        return mPath;
    }

private:
    std::filesystem::path mPath;
};
