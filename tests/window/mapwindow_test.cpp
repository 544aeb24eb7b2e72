// SPDX-License-Identifier: MIT
#include "fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

namespace {

using MapWindowTest = WindowTest;

TEST_F(MapWindowTest, StartsWithTheDefinedClientAreaAndCaption) {
    start();
    EXPECT_EQ(winlayer::qt::clientArea(*form)->size(), QSize(435, 389));
    // With the client area at the window's origin, a point in one is the same point in the other;
    // the drag below sends its client positions straight to the window.
    EXPECT_EQ(winlayer::qt::clientArea(*form)->mapTo(winlayer::qt::window(*form), QPoint(0, 0)),
              QPoint(0, 0));
    EXPECT_EQ(winlayer::qt::window(*form)->windowTitle(), QStringLiteral("Form1"));
    EXPECT_TRUE(errors.empty());
}

// A message box with a parent is still a top-level widget, so the scan finds it; hidden boxes are
// left out.
QList<QMessageBox*> openNotices() {
    QList<QMessageBox*> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            open.push_back(box);
    return open;
}

TEST_F(MapWindowTest, OneNoticeAtATimeOverTheMapWindowHoldingTheLatestReport) {
    // Every cell is undrawable: each painted cell lets drawing reach the next bad one.
    start(std::vector<std::string>(21, std::string(21, 'a')));
    // Set after start(), so only errors from the drag onwards reach the default sink.
    winlayer::setErrorSink(winlayer::defaultErrorSink);
    QWindow* window = winlayer::qt::window(*form)->windowHandle();
    QTest::mouseMove(window, QPoint(19, 19));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(19, 19));
    for (int row = 1; row <= 5; ++row)
        QTest::mouseMove(window, QPoint(19, 39 * row + 19));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(19, 39 * 5 + 19));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    const QList<QMessageBox*> open = openNotices();
    ASSERT_EQ(open.size(), 1);
    // The drag mends rows 0 to 5 of column 0. Drawing goes down each column, so it next stops at
    // row 6, reported counting from 1 as row 7.
    EXPECT_TRUE(open.front()->text().contains(QStringLiteral("column 1, row 7 ")))
        << open.front()->text().toStdString();
    EXPECT_EQ(open.front()->parentWidget(), winlayer::qt::window(*form));
    EXPECT_FALSE(open.front()->isModal());
    // Deleting a child also takes it off its parent's list, so the window will not delete it
    // again.
    delete open.front();
}

} // namespace
