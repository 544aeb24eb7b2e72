// SPDX-License-Identifier: MIT
#pragma once

#include "map/tilemap.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "plinket/qt/plinket_p.h"
#include "sorvane/qt/sorvane_p.h"
#include "sorvane/sorvane.h"
#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"
#include "winlayer/picture.h"
#include "winlayer/qt/native_p.h"
#include "winlayer/testhooks.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The one application object of the test program.
extern winlayer::Application* gApplication;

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

    std::string mapPath() const { return mFolder.path().toStdString() + "/MyMap.txt"; }

    void createForms() {
        winlayer::test::setProgramDirectory(mFolder.path().toStdString());
        palette = std::make_unique<Form2>();
        form = std::make_unique<Form1>(*palette);
        probe = std::make_unique<Form1Probe>(Form1Probe{*form});
        recordDrawing(*probe, drawn);
    }

    // Loads and shows the map window as start-up does, and waits until it is on screen.
    void start(const std::vector<std::string>& rows = patternRows()) {
        writeMap(crLf(rows));
        createForms();
        const auto failure = form->load();
        ASSERT_FALSE(failure) << *failure;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(winlayer::qt::window(*form)));
        QCoreApplication::processEvents();
    }

    // Gives the client area a size, as a user's resize does.
    void resizeClient(int width, int height) {
        const QSize outside =
            winlayer::qt::window(*form)->size() - winlayer::qt::clientArea(*form)->size();
        winlayer::qt::window(*form)->resize(QSize(width, height) + outside);
        QCoreApplication::processEvents();
        ASSERT_EQ(winlayer::qt::clientArea(*form)->size(), QSize(width, height));
    }

    // What the window shows: the client area as it stands on screen, after pending drawing.
    QImage shownClient() const {
        QCoreApplication::processEvents();
        QWidget* client = winlayer::qt::clientArea(*form);
        const QPoint origin = client->mapTo(winlayer::qt::window(*form), QPoint(0, 0));
        QScreen* screen = winlayer::qt::window(*form)->screen();
        return screen
            ->grabWindow(winlayer::qt::window(*form)->winId(), origin.x(), origin.y(),
                         client->width(), client->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QImage tileImage(int32_t tile) const { return winlayer::qt::image(probe->picture(tile)); }

    void TearDown() override {
        winlayer::test::setDrawObserver({});
        winlayer::test::setProgramDirectory({});
    }

    QTemporaryDir mFolder;
    ErrorRecorder recorder;
    std::unique_ptr<Form2> palette;
    std::unique_ptr<Form1> form;
    std::unique_ptr<Form1Probe> probe;
    std::vector<Drawn> drawn;
};

// True if the 39 x 39 block of `shown` at (x, y) is exactly the picture.
inline bool showsPicture(const QImage& shown, int x, int y, const QImage& picture) {
    return shown.copy(x, y, picture.width(), picture.height()) == picture;
}
