// SPDX-License-Identifier: MIT
#include "support/driver.h"

#include "plinket/qt/plinket_p.h"
#include "winlayer/qt/native_p.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

namespace driver {

void settle() {
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

void press(winlayer::Form& form, int x, int y) {
    QTest::mousePress(winlayer::qt::clientArea(form), Qt::LeftButton, {}, QPoint(x, y));
}

void move(winlayer::Form& form, int x, int y, bool /*buttonHeld*/) {
    // QTest keeps the buttons pressed by mousePress down for the move.
    QTest::mouseMove(winlayer::qt::clientArea(form), QPoint(x, y));
}

void release(winlayer::Form& form, int x, int y) {
    QTest::mouseRelease(winlayer::qt::clientArea(form), Qt::LeftButton, {}, QPoint(x, y));
}

bool quickDrag(winlayer::Form& form, const std::vector<std::pair<int, int>>& points) {
    QWidget* client = winlayer::qt::clientArea(form);
    QTest::mouseMove(client, QPoint(points.front().first, points.front().second));
    QTest::mousePress(client, Qt::LeftButton, {},
                      QPoint(points.front().first, points.front().second));
    for (const auto& [x, y] : points)
        QTest::mouseMove(client, QPoint(x, y));
    QTest::mouseRelease(client, Qt::LeftButton, {},
                        QPoint(points.back().first, points.back().second));
    settle();
    return true;
}

void resizeClient(winlayer::Form& form, int width, int height) {
    QWidget* window = winlayer::qt::window(form);
    const QSize outside = window->size() - winlayer::qt::clientArea(form)->size();
    window->resize(QSize(width, height) + outside);
    settle();
}

void scrollLines(winlayer::Form& form, bool horizontal, int count) {
    for (QScrollBar* bar : winlayer::qt::window(form)->findChildren<QScrollBar*>()) {
        if ((bar->orientation() == Qt::Horizontal) != horizontal)
            continue;
        for (int step = 0; step < std::abs(count); ++step)
            bar->triggerAction(count > 0 ? QAbstractSlider::SliderSingleStepAdd
                                         : QAbstractSlider::SliderSingleStepSub);
    }
    settle();
}

void activate(Plinket& button) {
    QAbstractButton* widget = buttonWidget(button);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

bool isShown(const winlayer::Form& form) {
    return winlayer::qt::window(form)->isVisible();
}

std::vector<uint32_t> clientPixels(const winlayer::Form& form, int x, int y, int width,
                                   int height) {
    settle();
    const QImage shown =
        winlayer::qt::clientArea(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            pixels.push_back(shown.pixel(col, row) & 0xffffff);
    return pixels;
}

} // namespace driver
