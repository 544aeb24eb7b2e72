// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace winlayer {

// Controls of one kind that belong together, addressed by a 16-bit index from 0 to N - 1.
// Owns its controls; an index outside the array is an error.
template <typename Control, std::size_t N> class ControlArray {
public:
    explicit ControlArray(std::string name)
        : mName(std::move(name)) {}

    void set(int16_t index, std::unique_ptr<Control> control) {
        mControls[inRange(index)] = std::move(control);
    }

    Control& operator()(int32_t index) const {
        const std::size_t position = inRange(index);
        if (!mControls[position])
            throw std::logic_error(mName + "(" + std::to_string(index) + ") has not been created");
        return *mControls[position];
    }

    static constexpr int16_t count() { return static_cast<int16_t>(N); }

private:
    std::size_t inRange(int32_t index) const {
        if (index < 0 || index >= static_cast<int32_t>(N))
            throw std::out_of_range(mName + "(" + std::to_string(index) +
                                    ") does not exist: it runs from 0 to " + std::to_string(N - 1));
        return static_cast<std::size_t>(index);
    }

    std::string mName;
    std::array<std::unique_ptr<Control>, N> mControls;
};

} // namespace winlayer
