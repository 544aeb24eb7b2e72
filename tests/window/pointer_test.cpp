// SPDX-License-Identifier: MIT
// Painting itself runs on both backends (tests/behaviour); what is Qt's own is that no pointer
// move is merged away, and that what a pointer event paints is shown at once (the Win32 client
// copies it to the window inside the handler, with no paint to wait for).
#include "fixture.h"

#include <QMouseEvent>

namespace {

using PointerTest = WindowTest;

// Also run on the xcb platform under Xvfb (tests/e2e), which turns merging on while the
// application is constructed.
TEST_F(PointerTest, PointerMovesAreNeverMerged) {
    start();
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressTabletEvents));
}

// What a press or a drag paints reaches the screen while its event is handled, before the next
// one is read, as in a program that paints under the pointer: no later paint is waited for. The
// events are sent straight to the client area and the screen is read without letting the event
// loop run: after a press painted one cell, after a move painted the next, and after a move
// across a corner painted two.
TEST_F(PointerTest, WhatThePointerPaintsIsOnTheScreenBeforeTheNextEventIsRead) {
    start();
    QWidget* client = winlayer::qt::clientArea(*form);
    const QImage selected = tileImage(0); // the palette's tile at start
    probe->map().setCell(1, 1, 7);
    probe->map().setCell(2, 1, 7);
    probe->map().setCell(3, 2, 7);
    ASSERT_FALSE(probe->drawMap());
    ASSERT_TRUE(showsPicture(shownClient(), 39, 39, tileImage(7)));

    const auto send = [client](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, client->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(client, &event);
    };
    const auto onScreen = [client] {
        QWidget* window = client->window();
        const QPoint origin = client->mapTo(window, QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), origin.x(), origin.y(), client->width(), client->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    send(QEvent::MouseMove, {39 + 10, 39 + 10}, Qt::NoButton);
    send(QEvent::MouseButtonPress, {39 + 10, 39 + 10}, Qt::LeftButton);
    const QImage afterPress = onScreen();
    send(QEvent::MouseMove, {2 * 39 + 10, 39 + 10}, Qt::LeftButton);
    const QImage afterMove = onScreen();
    send(QEvent::MouseMove, {3 * 39 + 10, 2 * 39 + 30}, Qt::LeftButton);
    const QImage afterCorner = onScreen();
    send(QEvent::MouseButtonRelease, {3 * 39 + 10, 2 * 39 + 30}, Qt::NoButton);
    EXPECT_TRUE(showsPicture(afterPress, 39, 39, selected));
    EXPECT_TRUE(showsPicture(afterMove, 2 * 39, 39, selected));
    EXPECT_TRUE(showsPicture(afterCorner, 3 * 39, 2 * 39, selected));
}

} // namespace
