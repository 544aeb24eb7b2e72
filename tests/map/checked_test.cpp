// SPDX-License-Identifier: MIT
#include "map/checked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using namespace tilemap;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// Neither value has a nearest integer, so the rounding tests expect std::range_error for both. NaN
// compares false with every bound, so a check written as "below the minimum or above the maximum"
// would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Calls go through a function pointer, so one table serves all three operations; the name beside
// it is only for the trace.
TEST(CheckedArithmetic, ThrowsExactlyWhenTheResultDoesNotFit) {
    using Operation = int32_t (*)(int32_t, int32_t);
    struct Case {
        Operation operation;
        const char* name;
        int32_t a;
        int32_t b;
        std::optional<int32_t> result; // nothing: overflow
    };
    // Rows sit on both sides of the limits. 39 * 55063683 is 2147483637, ten below kMax, and one
    // more 39 gives 2147483676, which no longer fits. Negating kMin gives 2^31, one too many, so 0
    // - kMin and kMin * -1 both overflow while -1 - kMin is exactly kMax.
    const Case cases[] = {
        {checkedAdd, "+", kMax, 0, kMax},
        {checkedAdd, "+", kMax, 1, std::nullopt},
        {checkedAdd, "+", kMin, -1, std::nullopt},
        {checkedAdd, "+", kMin, kMax, -1},
        {checkedSub, "-", kMin, 1, std::nullopt},
        {checkedSub, "-", 0, kMin, std::nullopt},
        {checkedSub, "-", -1, kMin, kMax},
        {checkedSub, "-", 78, 100, -22},
        {checkedMul, "*", 39, 55063683, 2147483637},
        {checkedMul, "*", 39, 55063684, std::nullopt},
        {checkedMul, "*", kMin, -1, std::nullopt},
        {checkedMul, "*", kMin, 1, kMin},
        {checkedMul, "*", -39, 20, -780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + c.name + " " + std::to_string(c.b));
        if (c.result) {
            EXPECT_EQ(c.operation(c.a, c.b), *c.result);
        } else {
            EXPECT_THROW(c.operation(c.a, c.b), std::overflow_error);
        }
    }
}

TEST(CheckedArithmetic, OverflowMessageShowsTheOperation) {
    try {
        checkedAdd(kMax, 1);
        // FAIL leaves the test by returning, not by throwing, so the handler below does not see
        // it.
        FAIL() << "no overflow reported";
    } catch (const std::overflow_error& error) {
        EXPECT_EQ(std::string(error.what()), "2147483647 + 1 does not fit in a 32-bit integer");
    }
}

// Shared by both rounding tests; the 16-bit results fit in the wider type too.
struct RoundCase {
    double value;
    std::optional<int32_t> result; // nothing: std::range_error
};

TEST(Rounding, ToInt32GoesToNearestWithTiesToEven) {
    // 0.49999999999999994 is the largest double below one half: adding 0.5 and rounding down would
    // give 1, because the sum itself rounds up to 1.0.
    const RoundCase cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49999999999999994, 0},
        {7.4, 7},
        {7.6, 8},
        {2147483646.5, 2147483646},
        {2147483647.0, kMax},
        {2147483647.5, std::nullopt}, // rounds to 2^31
        {-2147483648.5, kMin},        // the even neighbour is still in range
        {-2147483649.0, std::nullopt},
        {1e12, std::nullopt},
        {kNaN, std::nullopt},
        {kInfinity, std::nullopt},
        {-kInfinity, std::nullopt},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.result) {
            EXPECT_EQ(roundToInt32(c.value), *c.result);
        } else {
            EXPECT_THROW(roundToInt32(c.value), std::range_error);
        }
    }
}

TEST(Rounding, ToInt16GoesToNearestWithTiesToEven) {
    // The upper tie, 32767.5, goes to the even 32768 and is out of range, while the lower one,
    // -32768.5, goes to the even -32768 and still fits.
    const RoundCase cases[] = {
        {32766.5, 32766},         {32767.4, 32767}, {32767.5, std::nullopt}, {-32768.5, -32768},
        {-32769.0, std::nullopt}, {-3.5, -4},       {kNaN, std::nullopt},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.result) {
            EXPECT_EQ(roundToInt16(c.value), *c.result);
        } else {
            EXPECT_THROW(roundToInt16(c.value), std::range_error);
        }
    }
}

TEST(ParseDecimal, ReadsNumbersWithBlanksAround) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"7", 7},
        {" 7", 7},
        {"7 ", 7},
        {"\t7.5  ", 7.5},
        {"-3", -3},
        {"+2", 2},
        {"-3e2", -300},
        {".5", 0.5},
        {"0.1", 0.1},
        {"0012", 12},
        // The longest run of digits read without from_chars, and one digit more.
        {"999999999999999", 999999999999999.0},
        {"1234567890123456", 1234567890123456.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The comparison is exact, so "0.1" must give the very double that the compiler makes of
        // 0.1. Both long integers are below 2^53 and so have exact doubles.
        EXPECT_EQ(parseDecimal(c.text), c.value);
    }
}

TEST(ParseDecimal, RejectsTextThatIsNotJustANumber) {
    // strtod would take "0x10", "inf" and "nan". "+-7" catches a parser that strips the plus and
    // hands on "-7", which is a valid number.
    const char* const cases[] = {"",    "   ", "abc", "7x", "x7", "7 7", "1,5", "0x10",
                                 "+-7", "--7", "++7", "+",  "-",  "inf", "nan", "- 7"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            parseDecimal(text);
            // Unlike FAIL, this lets the loop go on to the remaining texts.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + text + "\""),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(ParseDecimal, RejectsNumbersBeyondDouble) {
    // The text is a well-formed number, but the largest double is about 1.8e308. The error is
    // therefore a range_error, which a handler for invalid_argument would not catch.
    EXPECT_THROW(parseDecimal("1e400"), std::range_error);
    EXPECT_THROW(parseDecimal("-1e400"), std::range_error);
}

} // namespace
