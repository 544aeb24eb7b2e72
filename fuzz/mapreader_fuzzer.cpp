// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to readMap and checks the outcome against a deliberately plain model of
// the format: either every cell came from the file, or the error names the first cell that did
// not, every cell before it was replaced and every cell from it on was left alone.
#include "map/mapfile.h"
#include "map/mapfile_detail.h"
#include "map/tilemap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>

namespace {

constexpr int32_t kSize = 21;
constexpr int32_t kSentinel = 1000; // no byte turns into this
const std::string kFileName = "Fuzzed.txt";

// A read-only stream over the input, without copying it.
class InputBuffer : public std::streambuf {
public:
    InputBuffer(const uint8_t* data, std::size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

enum class Failure { None, TooFewLines, ShortLine };

struct Expectation {
    int32_t cells[kSize][kSize]; // [row][column]
    Failure failure = Failure::None;
    int32_t row = kSize; // the first cell left alone, in reading order
    int32_t column = 0;
};

// The format spelled out byte by byte: a line runs to the next CR or LF; CR LF counts as one
// line end; the last line may stop at the end of the input.
Expectation model(const uint8_t* data, std::size_t size) {
    Expectation expected;
    for (auto& row : expected.cells) {
        for (int32_t& cell : row) {
            cell = kSentinel;
        }
    }
    std::size_t pos = 0;
    for (int32_t row = 0; row < kSize; ++row) {
        if (pos == size) {
            expected.failure = Failure::TooFewLines;
            expected.row = row;
            return expected;
        }
        const std::size_t start = pos;
        while (pos < size && data[pos] != '\r' && data[pos] != '\n') {
            ++pos;
        }
        const std::size_t length = pos - start;
        for (std::size_t column = 0; column < length && column < kSize; ++column) {
            expected.cells[row][column] = static_cast<int32_t>(data[start + column]) - 64;
        }
        if (pos < size) {
            const bool crLf = data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n';
            pos += crLf ? 2 : 1;
        }
        if (length < kSize) {
            expected.failure = Failure::ShortLine;
            expected.row = row;
            expected.column = static_cast<int32_t>(length);
            return expected;
        }
    }
    return expected;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "map reader broke its promise: %s\n", what.c_str());
    std::abort();
}

void check(bool condition, const std::string& what) {
    if (!condition) {
        fail(what);
    }
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void checkMessage(const Expectation& expected, const std::string& message) {
    check(message.rfind(kFileName, 0) == 0,
          "the message does not start with the file name: " + message);
    const std::string lineNumber = std::to_string(expected.row + 1);
    if (expected.failure == Failure::ShortLine) {
        check(contains(message, "line " + lineNumber + ", column " +
                                    std::to_string(expected.column + 1) + " "),
              "the message names the wrong place: " + message);
    } else if (expected.row == 0) {
        check(contains(message, "the file is empty"), "wrong message: " + message);
    } else {
        check(contains(message, "the file ends after " + std::to_string(expected.row) + " line"),
              "wrong message: " + message);
    }
}

void checkCells(const Expectation& expected, const tilemap::TileMap& map) {
    for (int32_t row = 0; row < kSize; ++row) {
        for (int32_t column = 0; column < kSize; ++column) {
            const int32_t want = expected.cells[row][column];
            const int32_t got = map.cell(column, row);
            if (got != want) {
                fail("cell (" + std::to_string(column) + ", " + std::to_string(row) + ") holds " +
                     std::to_string(got) + ", expected " + std::to_string(want));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Expectation expected = model(data, size);

    tilemap::TileMap map;
    for (int32_t row = 0; row < kSize; ++row) {
        for (int32_t column = 0; column < kSize; ++column) {
            map.setCell(column, row, kSentinel);
        }
    }
    InputBuffer buffer(data, size);
    std::istream in(&buffer);
    std::optional<tilemap::MapFileError> error;
    try {
        tilemap::detail::readMap(in, map, kFileName);
    } catch (const tilemap::MapFileError& thrown) {
        error = thrown;
    }

    if (expected.failure == Failure::None) {
        check(!error, std::string("a valid map was refused: ") + (error ? error->what() : ""));
    } else {
        check(error.has_value(), "a broken map was accepted");
        check(error->row() == expected.row && error->column() == expected.column,
              "the error names row " + std::to_string(error->row()) + ", column " +
                  std::to_string(error->column()) + ", expected row " +
                  std::to_string(expected.row) + ", column " + std::to_string(expected.column));
        checkMessage(expected, error->what());
    }
    checkCells(expected, map);
    return 0;
}
