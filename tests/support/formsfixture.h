// SPDX-License-Identifier: MIT
// What every test of the real windows starts from: a program folder of its own with a MyMap.txt,
// the two forms made as start-up makes them, reported errors recorded instead of shown, and every
// picture the map window draws. Each backend's tests wait for the window system in their own way
// (waitUntilShown) and add their own ways of looking at the windows.
#pragma once

#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"

#include "map/nativefile.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"
#include "winlayer/testhooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one application object of the test program.
extern winlayer::Application* gApplication;

using tilemap::test::crLf;
using tilemap::test::patternRows;
using tilemap::test::patternTile;

struct Reported {
    winlayer::Severity severity;
    std::string text;
};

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

class FormsFixture : public testing::Test {
protected:
    std::filesystem::path mapPath() const { return mFolder.path() / "MyMap.txt"; }
    // The map file's name as reports give it.
    std::string mapName() const { return tilemap::detail::pathText(mapPath()); }

    void writeMap(const std::string& bytes) {
        std::ofstream(mapPath(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // The two forms, made as the program makes them, not yet loaded; made again, they replace
    // the last ones.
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

    // Loads the map window with these bytes as its map and, if that succeeds, shows it and waits
    // until it is on screen.
    std::optional<std::string> startWith(const std::string& bytes) {
        writeMap(bytes);
        createForms();
        auto failure = form->load();
        if (!failure) {
            form->show();
            waitUntilShown();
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
        mSinkSet = false;
        winlayer::test::setProgramDirectory({});
    }

    // After the map window's show(): returns once the window system has it on screen and what it
    // queued meanwhile has run.
    virtual void waitUntilShown() = 0;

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
