// SPDX-License-Identifier: MIT
#pragma once

#include "map/tilemap.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "plinket/qt/plinket_p.h"
#include "sorvane/qt/sorvane_p.h"
#include "sorvane/sorvane.h"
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

namespace winlayer {
class Application;
}
// The one application object of the test program.
extern winlayer::Application* gApplication;

// Reaches into the map window's members, which only the window's own handlers write.
struct Form1Probe {
    Form1& form;

    tilemap::TileMap& map() const { return form.almMap; }
    int32_t& scrollX() const { return form.lmScrollX; }
    int32_t& scrollY() const { return form.lmScrollY; }
    int32_t& cellX() const { return form.lmCellX; }
    int32_t& cellY() const { return form.lmCellY; }
    bool& painting() const { return form.bmPainting; }
    Sorvane& sorvane() const { return form.Sorvane1; }
    const winlayer::Picture& picture(int32_t tile) const { return form.imgm(tile).picture(); }

    // Handlers run as the windowing layer runs them; the return is the error that left, if any.
    std::optional<std::string> drawMap() const {
        return winlayer::callHandler([this] { form.DrawMap(); });
    }
    std::optional<std::string> press(int button = winlayer::LeftButton) const {
        return winlayer::callHandler([&] { form.onPointerPress(button, 0, 0, 0); });
    }
    std::optional<std::string> move(double x, double y) const {
        return winlayer::callHandler([&] { form.onPointerMove(0, 0, x, y); });
    }
    std::optional<std::string> release(int button = winlayer::LeftButton) const {
        return winlayer::callHandler([&] { form.onPointerRelease(button, 0, 0, 0); });
    }
    std::optional<std::string> scroll(bool horizontal, int32_t position) const {
        return winlayer::callHandler([&] {
            if (horizontal)
                form.onHorizontalScroll(0, position, 0);
            else
                form.onVerticalScroll(0, position, 0);
        });
    }

    // Which tile a drawn picture is, or -1 if it is none of the map window's.
    int32_t tileOf(const winlayer::Picture& drawn) const {
        for (int32_t tile = 0; tile < 9; ++tile)
            if (&picture(tile) == &drawn)
                return tile;
        return -1;
    }
};

struct Drawn {
    int32_t tile;
    int32_t x;
    int32_t y;
    bool operator==(const Drawn&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Drawn& drawn) {
    return out << "tile " << drawn.tile << " at (" << drawn.x << ", " << drawn.y << ")";
}

// 21 rows of 21 map characters, CR LF after each.
inline std::string mapFileText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

// A map where every cell says where it is: column c, row r holds the character
// first + (c + 2r) % count; by default tile (c + 2r) % 9.
inline std::vector<std::string> patternRows(char first = '@', int count = 9) {
    std::vector<std::string> rows;
    for (int row = 0; row < 21; ++row) {
        std::string line;
        for (int col = 0; col < 21; ++col)
            line += static_cast<char>(first + (col + 2 * row) % count);
        rows.push_back(line);
    }
    return rows;
}

inline int32_t patternTile(int32_t col, int32_t row) {
    return (col + 2 * row) % 9;
}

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
        winlayer::test::setDrawObserver([this](const winlayer::Form& drawnOn,
                                               const winlayer::Picture& picture, int32_t x,
                                               int32_t y) {
            if (&drawnOn == form.get())
                drawn.push_back({probe->tileOf(picture), x, y});
        });
    }

    // Loads and shows the map window as start-up does, and waits until it is on screen.
    void start(const std::vector<std::string>& rows = patternRows()) {
        writeMap(mapFileText(rows));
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
