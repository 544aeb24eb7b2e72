// SPDX-License-Identifier: MIT
// The test driver on Qt: input through QTest, which goes through the platform's event path as a
// user's does, and pixels grabbed from the screen.
#include "qtdriver.h"

#include "plinket/qt/plinket_p.h"
#include "sorvane/qt/sorvane_p.h"
#include "winlayer/application.h"
#include "winlayer/qt/native_p.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Converting first gives screen grabs and pictures one pixel format, and the mask drops the unused
// top byte, so the two can be compared. Pixels go row by row: (x, y) is at index y * width + x.
Pixels pixelsOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Pixels pixels;
    pixels.width = rgb.width();
    pixels.height = rgb.height();
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels.rgb.push_back(rgb.pixel(x, y) & 0xFFFFFFu);
    return pixels;
}

namespace {

// May return null, which scrollBar() reports as an empty state; scrollTo() needs a bar that
// exists.
QScrollBar* barOf(const Sorvane& helper, ScrollAxis axis) {
    return axis == ScrollAxis::Horizontal ? horizontalBar(helper) : verticalBar(helper);
}

// Keeps no state of its own: each call works out its window or widget from the form or control it
// is given.
class QtEditorDriver final : public EditorDriver {
public:
    bool showAndWait(winlayer::Form& form) override {
        form.show();
        // False if the window is not exposed before QTest's timeout; pending events are handled
        // either way.
        const bool exposed = QTest::qWaitForWindowExposed(winlayer::qt::window(form));
        settle();
        return exposed;
    }

    // Handles what is already waiting and returns; it does not wait for events still to come.
    void settle() override { QCoreApplication::processEvents(); }

    bool isShown(const winlayer::Form& form) override {
        return winlayer::qt::window(form)->isVisible();
    }

    bool resizeClient(winlayer::Form& form, int width, int height) override {
        QWidget* window = winlayer::qt::window(form);
        // Qt resizes the whole window, so whatever surrounds the client area is added to the
        // wanted size. The result tells whether the client area really got that size, which a
        // minimum size could prevent.
        const QSize outside = window->size() - winlayer::qt::clientArea(form)->size();
        window->resize(QSize(width, height) + outside);
        settle();
        return winlayer::qt::clientArea(form)->size() == QSize(width, height);
    }

    // Mouse events go to the window, at the client area's place in it.
    void press(winlayer::Form& form, int x, int y) override {
        QTest::mousePress(winlayer::qt::window(form)->windowHandle(), Qt::LeftButton, {},
                          inWindow(form, x, y));
    }
    void move(winlayer::Form& form, int x, int y) override {
        QTest::mouseMove(winlayer::qt::window(form)->windowHandle(), inWindow(form, x, y));
    }
    void release(winlayer::Form& form, int x, int y) override {
        QTest::mouseRelease(winlayer::qt::window(form)->windowHandle(), Qt::LeftButton, {},
                            inWindow(form, x, y));
    }

    ScrollBarState scrollBar(const Sorvane& helper, ScrollAxis axis) override {
        const QScrollBar* bar = barOf(helper, axis);
        if (!bar)
            return {};
        return {true, bar->minimum(), bar->maximum(), bar->value(), bar->isEnabled()};
    }

    void scrollTo(const Sorvane& helper, ScrollAxis axis, int32_t position) override {
        // What dragging the box does to the bar: its position moves and the move is reported.
        barOf(helper, axis)->setValue(position);
    }

    void activate(const Plinket& button) override {
        QAbstractButton* widget = buttonWidget(button);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    Pixels shownClient(winlayer::Form& form) override {
        // Drawing still pending must reach the screen before it is grabbed.
        settle();
        QWidget* window = winlayer::qt::window(form);
        QWidget* client = winlayer::qt::clientArea(form);
        const QPoint origin = client->mapTo(window, QPoint(0, 0));
        // The :: is needed: inside the class, pixelsOf names the member that takes a Picture and
        // hides the free function. The grab is relative to the window, hence the mapped origin.
        return ::pixelsOf(window->screen()
                              ->grabWindow(window->winId(), origin.x(), origin.y(), client->width(),
                                           client->height())
                              .toImage());
    }

    Pixels pixelsOf(const winlayer::Picture& picture) override {
        return ::pixelsOf(winlayer::qt::image(picture));
    }

    int runStartup(winlayer::Application& application, winlayer::Form& startupForm,
                   std::function<void()> whileShown) override {
        // Local, so it cannot fire into a later run.
        QTimer look;
        look.setSingleShot(true);
        // Capturing by reference is sound because look and whileShown both outlive the run() call
        // below.
        QObject::connect(&look, &QTimer::timeout, [&] { whileShown(); });
        // A zero timer fires only once an event loop turns, so the callback runs from inside
        // run(), not here.
        look.start(0);
        return application.run(startupForm);
    }

    // close() goes through the window's close event, as a user's request does, so the form can
    // still react to it.
    void requestClose(winlayer::Form& form) override { winlayer::qt::window(form)->close(); }

private:
    static QPoint inWindow(const winlayer::Form& form, int x, int y) {
        return winlayer::qt::clientArea(form)->mapTo(winlayer::qt::window(form), QPoint(x, y));
    }
};

} // namespace

std::unique_ptr<EditorDriver> makeEditorDriver() {
    return std::make_unique<QtEditorDriver>();
}
