// SPDX-License-Identifier: MIT
// For tests only: what a test needs to see or set that a form must not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace winlayer {

class Form;
class Picture;

namespace test {

// Sees every picture drawn on any form, with its position, in order; an empty observer stops.
using DrawObserver =
    std::function<void(const Form& form, const Picture& picture, int32_t x, int32_t y)>;
void setDrawObserver(DrawObserver observer);

// Makes Application::programDirectory() answer directory; empty goes back to the executable's.
void setProgramDirectory(std::filesystem::path directory);

} // namespace test
} // namespace winlayer
