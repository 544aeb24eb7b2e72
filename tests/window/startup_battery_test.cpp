// SPDX-License-Identifier: MIT
// Bad and unusual map files through the whole start-up: the application runs the map window's
// Load, and a failure must stop it before the scroll bars and the palette appear.
#include "fixture.h"

#include "map/tileset.h"

#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>

namespace {

using Lines = std::vector<std::string>;

// No '@' anywhere, so a cell still holding the fresh window's 0 shows it was never replaced.
Lines fileRows() {
    return patternRows('A', 8);
}

std::string joined(const Lines& lines, const std::string& end, bool endLast = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || endLast ? end : std::string());
    return text;
}

Lines with(Lines lines, std::size_t row, std::string text) {
    lines[row] = std::move(text);
    return lines;
}

Lines firstLines(const Lines& lines, std::size_t count) {
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

enum class Place { File, Nothing, Directory, Sparse };

struct StartupCase {
    const char* name;
    Place place;
    std::string bytes;
    Lines lines; // how the file reads, line by line
    // The first cell in reading order left as it was; row 21 when the whole map loads.
    int32_t stopRow;
    int32_t stopCol;
    std::string error; // the whole report, after the path; empty when the map loads
};

StartupCase loads(const char* name, std::string bytes, Lines lines) {
    return {name, Place::File, std::move(bytes), std::move(lines), 21, 0, {}};
}

StartupCase fails(const char* name, std::string bytes, Lines lines, int32_t row, int32_t col,
                  std::string error) {
    return {name, Place::File, std::move(bytes), std::move(lines), row, col, std::move(error)};
}

std::vector<StartupCase> startupCases() {
    const Lines rows = fileRows();
    const Lines nul = with(rows, 0, std::string(3, '\0') + rows[0].substr(3));
    const Lines high = with(rows, 7, rows[7].substr(0, 18) + "\x7f\x80\xff");
    const std::string tooLarge =
        " for reading: it is 1099.5 GB; a map file is at most 1000000000 bytes";
    const std::string lineEmpty =
        " (counting from 1): the line is empty, but every line needs 21 characters";
    return {
        {"missing file", Place::Nothing, {}, {}, 0, 0, " for reading: No such file or directory"},
        {"directory", Place::Directory, {}, {}, 0, 0, " for reading: Is a directory"},
        // 1 TB of nothing on disk: reading it through would take many minutes.
        {"sparse terabyte", Place::Sparse, {}, {}, 0, 0, tooLarge},
        fails("empty file", "", {}, 0, 0, ": the file is empty, but a map needs 21 lines"),
        fails("20 lines", joined(firstLines(rows, 20), "\r\n"), rows, 20, 0,
              ": the file ends after 20 lines, but a map needs 21 lines"),
        fails("empty first line", "\r\n" + joined(rows, "\r\n"), with(rows, 0, ""), 0, 0,
              ", line 1, column 1" + lineEmpty),
        fails("empty 5th line", joined(with(rows, 4, ""), "\r\n"), with(rows, 4, ""), 4, 0,
              ", line 5, column 1" + lineEmpty),
        fails(
            "short 21st line", joined(with(rows, 20, rows[20].substr(0, 20)), "\r\n"), rows, 20, 20,
            ", line 21, column 21 (counting from 1): the line ends after 20 characters, but every "
            "line needs 21 characters"),
        fails("50 MB single line", std::string(50'000'000, 'G'), {std::string(21, 'G')}, 1, 0,
              ": the file ends after 1 line, but a map needs 21 lines"),
        loads("NUL bytes", joined(nul, "\r\n"), nul),
        loads("bytes above 127", joined(high, "\r\n"), high),
        loads("CR only", joined(rows, "\r"), rows),
        loads("LF only", joined(rows, "\n"), rows),
        loads("no final line end", joined(rows, "\r\n", false), rows),
    };
}

// A fresh map window holds 0 everywhere; the load replaces the cells before the stop.
tilemap::TileMap expectedCells(const StartupCase& c) {
    tilemap::TileMap map;
    for (int32_t row = 0; row < 21; ++row)
        for (int32_t col = 0; col < 21; ++col) {
            if (row > c.stopRow || (row == c.stopRow && col >= c.stopCol))
                return map;
            const char character =
                c.lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            map.setCell(col, row, tilemap::cellFromCharacter(character));
        }
    return map;
}

// Whether start-up got to the scroll set-up and the palette.
struct StartupState {
    bool scrollBars = false;
    bool palette = false;
};

class StartupBatteryTest : public WindowTest {
protected:
    void placeMapFile(const StartupCase& c) {
        std::filesystem::remove_all(mapPath());
        if (c.place == Place::File)
            writeMap(c.bytes);
        else if (c.place == Place::Directory)
            std::filesystem::create_directory(mapPath());
        else if (c.place == Place::Sparse) {
            writeMap({});
            std::filesystem::resize_file(mapPath(), std::uint64_t(1) << 40);
        }
    }

    StartupState state() const {
        return {horizontalBar(probe->sorvane()) != nullptr,
                winlayer::qt::window(*palette)->isVisible()};
    }

    // Runs start-up as the program does; a map that loads is looked at once the window shows,
    // then closed. The timer is local, so it cannot fire into a later case.
    int runStartup(StartupState& shown) {
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            shown = state();
            winlayer::qt::window(*form)->close();
        });
        look.start(0);
        return gApplication->run(*form);
    }
};

TEST_F(StartupBatteryTest, EachMapFileEitherLoadsOrStopsStartUpWithItsError) {
    for (const StartupCase& c : startupCases()) {
        SCOPED_TRACE(c.name);
        placeMapFile(c);
        // The map window refers to the palette: it goes first.
        probe.reset();
        form.reset();
        palette.reset();
        createForms();
        const std::size_t reportsBefore = recorder.errors().size();
        StartupState shown;
        const int status = runStartup(shown);
        EXPECT_EQ(probe->map(), expectedCells(c));
        std::vector<ErrorRecorder::Error> fatal;
        for (std::size_t i = reportsBefore; i < recorder.errors().size(); ++i)
            if (recorder.errors()[i].severity == winlayer::Severity::Fatal)
                fatal.push_back(recorder.errors()[i]);
        if (c.error.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(fatal.empty());
            EXPECT_TRUE(shown.scrollBars);
            EXPECT_TRUE(shown.palette);
            continue;
        }
        EXPECT_EQ(status, 1);
        ASSERT_EQ(fatal.size(), 1u);
        const std::string prefix = c.place == Place::File ? "" : "cannot open ";
        EXPECT_EQ(fatal.front().text, prefix + mapPath() + c.error);
        EXPECT_EQ(horizontalBar(probe->sorvane()), nullptr);
        EXPECT_FALSE(winlayer::qt::window(*palette)->isVisible());
        EXPECT_FALSE(winlayer::qt::window(*form)->isVisible());
    }
}

} // namespace
