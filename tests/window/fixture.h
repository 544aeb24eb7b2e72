// SPDX-License-Identifier: MIT
// The Qt window tests: the shared start (support/formsfixture.h), and the Qt widgets and the
// screen read directly.
#pragma once

#include "support/formsfixture.h"

#include "map/tilemap.h"
#include "plinket/qt/plinket_p.h"
#include "sorvane/qt/sorvane_p.h"
#include "sorvane/sorvane.h"
#include "winlayer/picture.h"
#include "winlayer/qt/native_p.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>

class WindowTest : public FormsFixture {
protected:
    void waitUntilShown() override {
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
};

// True if the 39 x 39 block of `shown` at (x, y) is exactly the picture.
inline bool showsPicture(const QImage& shown, int x, int y, const QImage& picture) {
    return shown.copy(x, y, picture.width(), picture.height()) == picture;
}
