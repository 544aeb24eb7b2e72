// SPDX-License-Identifier: MIT
// The program folder with its map and the two forms, as start-up makes them, on whichever
// backend the build has: tests act on the windows through driver.h and compare what they show
// with the committed BMP files.
#pragma once

#include "support/driver.h"
#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"

#include "map/nativefile.h"
#include "map/tilemap.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"
#include "winlayer/picture.h"
#include "winlayer/testhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The one application object of the test program.
extern winlayer::Application* gApplication;

constexpr int kTile = tilemap::kTileSize;

using tilemap::test::crLf;
using tilemap::test::patternRows;
using tilemap::test::patternTile;

struct Reported {
    winlayer::Severity severity;
    std::string text;
};

// A committed tile picture (tile<N>.bmp, or tile<N>_grey.bmp for the greyed one).
inline driver::Image tileImage(int32_t tile, bool greyed = false) {
    return driver::bmpFile("tile" + std::to_string(tile) + (greyed ? "_grey" : "") + ".bmp");
}

// The map window, counting its Resize events: the first showing raises one, as does each new
// client size, and nothing else does.
struct CountingForm1 final : Form1 {
    using Form1::Form1;
    int resizes = 0;

protected:
    void onResize() override {
        ++resizes;
        Form1::onResize();
    }
};

class Behaviour : public testing::Test {
protected:
    std::filesystem::path mapPath() const { return mFolder.path() / "MyMap.txt"; }
    // The map file's name as reports give it.
    std::string mapName() const { return tilemap::detail::pathText(mapPath()); }

    void writeMap(const std::string& bytes) {
        std::ofstream(mapPath(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // The two forms, made as the program makes them, not yet loaded.
    void createForms() {
        winlayer::test::setProgramDirectory(mFolder.path());
        if (!mSinkSet) {
            mSink = winlayer::setErrorSink(
                [this](winlayer::Severity severity, const std::string& text) {
                    errors.push_back({severity, text});
                });
            mSinkSet = true;
        }
        probe.reset();
        form.reset();
        palette = std::make_unique<Form2>();
        form = std::make_unique<CountingForm1>(*palette);
        probe = std::make_unique<Form1Probe>(Form1Probe{*form});
        recordDrawing(*probe, drawn);
    }

    // Loads the map window with these bytes as its map and, if that succeeds, shows it.
    std::optional<std::string> startWith(const std::string& bytes) {
        writeMap(bytes);
        createForms();
        auto failure = form->load();
        if (!failure) {
            form->show();
            driver::settle();
        }
        return failure;
    }

    void start(const std::vector<std::string>& rows = patternRows()) {
        const auto failure = startWith(crLf(rows));
        ASSERT_FALSE(failure) << *failure;
    }

    void TearDown() override {
        winlayer::test::setDrawObserver({});
        probe.reset();
        form.reset();
        palette.reset();
        if (mSinkSet)
            winlayer::setErrorSink(std::move(mSink));
        winlayer::test::setProgramDirectory({});
    }

    // Whether the client area shows the picture with its top-left corner at (x, y), as far as
    // that lies inside the area.
    testing::AssertionResult showsPicture(const driver::Image& picture, int x, int y) const {
        if (picture.pixels.empty())
            return testing::AssertionFailure() << "no picture to compare with";
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        const int right = std::min(x + picture.width, static_cast<int>(form->clientWidth()));
        const int bottom = std::min(y + picture.height, static_cast<int>(form->clientHeight()));
        if (left >= right || top >= bottom)
            return testing::AssertionFailure() << "(" << x << ", " << y << ") is outside";
        const std::vector<uint32_t> shown =
            driver::clientPixels(*form, left, top, right - left, bottom - top);
        int differing = 0;
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column)
                differing += shown[std::size_t(row - top) * std::size_t(right - left) +
                                   std::size_t(column - left)] !=
                             picture.pixels[std::size_t(row - y) * std::size_t(picture.width) +
                                            std::size_t(column - x)];
        if (differing == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << differing << " pixels differ at (" << x << ", " << y << ")";
    }

    testing::AssertionResult shows(int32_t tile, int x, int y) const {
        return showsPicture(tileImage(tile), x, y) << " (tile " << tile << ")";
    }

    uint32_t shownPixel(int x, int y) const { return driver::clientPixels(*form, x, y, 1, 1)[0]; }

    TempDir mFolder;
    std::vector<Reported> errors;
    std::vector<Drawn> drawn;
    std::unique_ptr<Form2> palette;
    std::unique_ptr<CountingForm1> form;
    std::unique_ptr<Form1Probe> probe;

private:
    winlayer::ErrorSink mSink;
    bool mSinkSet = false;
};
