// SPDX-License-Identifier: MIT
// The fixture of the window tests, on whichever backend: a program folder of its own, the two
// forms as the program creates them, what they draw, the errors they report, and the backend's
// test driver for everything that goes through the window system.
#pragma once

#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "support/editordriver.h"
#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"
#include "winlayer/picture.h"
#include "winlayer/testhooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The one application object of the test program.
extern winlayer::Application* gApplication;

struct Drawn {
    int32_t tile;
    int32_t x;
    int32_t y;
    bool operator==(const Drawn&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Drawn& drawn) {
    return out << "tile " << drawn.tile << " at (" << drawn.x << ", " << drawn.y << ")";
}

using tilemap::test::crLf;
using tilemap::test::patternRows;
using tilemap::test::patternTile;

// Records reported errors instead of showing them.
class ErrorRecorder {
public:
    ErrorRecorder()
        : mPrevious(
              winlayer::setErrorSink([this](winlayer::Severity severity, const std::string& text) {
                  mErrors.push_back({severity, text});
              })) {}
    ~ErrorRecorder() { winlayer::setErrorSink(std::move(mPrevious)); }

    struct Error {
        winlayer::Severity severity;
        std::string text;
    };
    const std::vector<Error>& errors() const { return mErrors; }

private:
    winlayer::ErrorSink mPrevious;
    std::vector<Error> mErrors;
};

// A program folder of its own with a MyMap.txt, and the two forms, as the program creates them.
class WindowTest : public testing::Test {
protected:
    void writeMap(const std::string& bytes) {
        std::ofstream file(mapPath(), std::ios::binary | std::ios::trunc);
        file << bytes;
    }

    std::string mapPath() const { return (mFolder.path() / "MyMap.txt").string(); }

    void createForms() {
        winlayer::test::setProgramDirectory(mFolder.path());
        palette = std::make_unique<Form2>();
        form = std::make_unique<Form1>(*palette);
        probe = std::make_unique<Form1Probe>(Form1Probe{*form});
        winlayer::test::setDrawObserver([this](const winlayer::Form& drawnOn,
                                               const winlayer::Picture& picture, int32_t x,
                                               int32_t y) {
            if (&drawnOn == form.get())
                drawn.push_back({probe->tileOf(picture), x, y});
        });
    }

    // Loads and shows the map window as start-up does, and waits until it is on screen.
    void start(const std::vector<std::string>& rows = patternRows()) {
        writeMap(crLf(rows));
        createForms();
        const auto failure = form->load();
        ASSERT_FALSE(failure) << *failure;
        ASSERT_TRUE(driver->showAndWait(*form));
    }

    // Gives the client area a size, as a user's resize does.
    void resizeClient(int width, int height) {
        ASSERT_TRUE(driver->resizeClient(*form, width, height)) << width << " x " << height;
    }

    // What the window shows: the client area as it stands on screen, after pending drawing.
    Pixels shownClient() const { return driver->shownClient(*form); }

    Pixels tileImage(int32_t tile) const { return driver->pixelsOf(probe->picture(tile)); }

    void TearDown() override {
        winlayer::test::setDrawObserver({});
        winlayer::test::setProgramDirectory({});
    }

    TempDir mFolder;
    // Input, resizes, scroll bars and pixels through the window system, as on every backend.
    std::unique_ptr<EditorDriver> driver = makeEditorDriver();
    ErrorRecorder recorder;
    std::unique_ptr<Form2> palette;
    std::unique_ptr<Form1> form;
    std::unique_ptr<Form1Probe> probe;
    std::vector<Drawn> drawn;
};
