// SPDX-License-Identifier: MIT
// A table row's description as a GoogleTest name: "a press paints the cell" becomes
// "APressPaintsTheCell", so that a failing row is named by what it checks.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace tilemap::test {

inline std::string caseName(std::string_view description) {
    std::string name;
    bool wordStart = true;
    for (const char character : description) {
        const auto byte = static_cast<unsigned char>(character);
        if (!std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : character;
        wordStart = false;
    }
    return name;
}

} // namespace tilemap::test
