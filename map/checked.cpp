// SPDX-License-Identifier: MIT
#include "map/checked.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tilemap {

void detail::throwOverflow(int32_t a, const char* operation, int32_t b) {
    throw std::overflow_error(std::to_string(a) + " " + operation + " " + std::to_string(b) +
                              " does not fit in a 32-bit integer");
}

namespace {

std::string shortest(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

template <typename Integer> Integer roundTo(double value, const char* typeName) {
    // std::rint follows the current rounding mode, which is ties-to-even unless someone changed
    // it; the comparison is written so that NaN fails it too. Not std::nearbyint, which rounds
    // alike but keeps the inexact flag clear, far slower in MinGW's library.
    const double rounded = std::rint(value);
    constexpr double lowest = std::numeric_limits<Integer>::min();
    constexpr double highest = std::numeric_limits<Integer>::max();
    if (!(rounded >= lowest && rounded <= highest)) {
        throw std::range_error(shortest(value) + " cannot be rounded to a " + typeName +
                               " integer");
    }
    return static_cast<Integer>(rounded);
}

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

int32_t roundToInt32(double value) {
    return roundTo<int32_t>(value, "32-bit");
}

int16_t roundToInt16(double value) {
    return roundTo<int16_t>(value, "16-bit");
}

double parseDecimal(std::string_view text) {
    std::string_view number = trimBlanks(text);
    // std::from_chars refuses a leading plus sign, which people do type.
    if (number.starts_with('+') && !number.substr(1).starts_with('-')) {
        number.remove_prefix(1);
    }
    // A short run of digits, as a label holding an index has, needs none of from_chars' work;
    // below 10^15 every such number is a double exactly, as from_chars would give it.
    // Kept by hand: without it drawing_bench's PaintCell misses its target (1.5) under Wine.
    if (!number.empty() && number.size() <= 15 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int64_t whole = 0;
        for (const char digit : number)
            whole = whole * 10 + (digit - '0');
        return static_cast<double>(whole);
    }
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    if (error == std::errc::result_out_of_range) {
        throw std::range_error("\"" + std::string(text) + "\" lies outside the range of a double");
    }
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        throw std::invalid_argument("\"" + std::string(text) + "\" is not a decimal number");
    }
    return value;
}

} // namespace tilemap
