// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace tilemap {

namespace detail {
[[noreturn]] void throwOverflow(int32_t a, const char* operation, int32_t b);
}

// Integer arithmetic that throws std::overflow_error instead of wrapping. Inline: the map
// window works out every drawn cell's place with them.
inline int32_t checkedAdd(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        detail::throwOverflow(a, "+", b);
    return result;
}
inline int32_t checkedSub(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        detail::throwOverflow(a, "-", b);
    return result;
}
inline int32_t checkedMul(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        detail::throwOverflow(a, "*", b);
    return result;
}

// Nearest integer, halves going to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// Throws std::range_error for NaN, infinities and results the type cannot hold.
int32_t roundToInt32(double value);
int16_t roundToInt16(double value);

// Reads decimal text such as "7", " 7", "7.5", "+2" or "-3e2"; spaces and tabs around the
// number are allowed. Throws std::invalid_argument for empty or non-numeric text (including
// "inf" and "nan"), std::range_error for numbers a double cannot hold.
double parseDecimal(std::string_view text);

} // namespace tilemap
