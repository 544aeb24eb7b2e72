// SPDX-License-Identifier: MIT
#include "fixture.h"

#include "winlayer/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>
#include <QWindow>

namespace {

std::vector<Drawn> expectedDraws(int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                                 int32_t lastRow, int32_t sx, int32_t sy) {
    std::vector<Drawn> draws;
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
        for (int32_t row = firstRow; row <= lastRow; ++row)
            draws.push_back({patternTile(column, row), 39 * column - sx, 39 * row - sy});
    return draws;
}

using MapWindowTest = WindowTest;

TEST_F(MapWindowTest, StartsWithTheDefinedClientAreaAndCaption) {
    start();
    EXPECT_EQ(winlayer::qt::clientArea(*form)->size(), QSize(435, 389));
    EXPECT_EQ(winlayer::qt::clientArea(*form)->mapTo(winlayer::qt::window(*form), QPoint(0, 0)),
              QPoint(0, 0));
    EXPECT_EQ(winlayer::qt::window(*form)->windowTitle(), QStringLiteral("Form1"));
    EXPECT_TRUE(recorder.errors().empty());
}

struct DrawCase {
    int width, height, sx, sy;
    int firstColumn, lastColumn, firstRow, lastRow;
};

TEST_F(MapWindowTest, DrawMapDrawsTheVisibleTilesColumnByColumn) {
    start();
    const DrawCase cases[] = {
        {435, 389, 0, 0, 0, 12, 0, 10}, // the start-up view: 143 tiles
        {400, 300, 0, 0, 0, 11, 0, 8},
        {400, 300, 380, 0, 9, 20, 0, 8}, // column 9 at x = -29, column 20 just outside at x = 400
        {900, 900, 0, 0, 0, 20, 0, 20},  // the whole map
        {435, 389, 780, 780, 20, 20, 20, 20},
        {435, 389, 819, 0, 21, 20, 0, 10}, // nothing at all
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " at (" << c.sx << ", " << c.sy << ")");
        resizeClient(c.width, c.height);
        probe->scrollX() = c.sx;
        probe->scrollY() = c.sy;
        drawn.clear();
        EXPECT_FALSE(probe->drawMap());
        EXPECT_EQ(drawn,
                  expectedDraws(c.firstColumn, c.lastColumn, c.firstRow, c.lastRow, c.sx, c.sy));
    }
}

TEST_F(MapWindowTest, ShowsTheTilePicturesAndTheBackgroundBeyondTheMap) {
    start();
    resizeClient(900, 900);
    const QImage shown = shownClient();
    for (int column = 0; column <= 20; ++column)
        for (int row = 0; row <= 20; ++row)
            ASSERT_TRUE(
                showsPicture(shown, 39 * column, 39 * row, tileImage(patternTile(column, row))))
                << "cell " << column << ", " << row;
    const QRgb background =
        winlayer::qt::clientArea(*form)->palette().color(QPalette::Window).rgb();
    for (const QPoint point : {QPoint(819, 0), QPoint(899, 899), QPoint(0, 819), QPoint(850, 400)})
        EXPECT_EQ(shown.pixel(point), background) << point.x() << ", " << point.y();
}

TEST_F(MapWindowTest, WhatAWiderClientTakesInShowsBackgroundNotWhatWasDrawnBesideIt) {
    std::vector<std::string> rows = patternRows();
    rows[0][2] = 'a'; // drawing from column 0 stops at column 2
    start(rows);
    resizeClient(900, 900);
    resizeClient(435, 389);
    // Scrolled right, column 20 is drawn just past the right edge (x = 435); scrolled back, the
    // drawing stops before it again.
    probe->scroll(true, 345);
    probe->scroll(true, 0);
    resizeClient(500, 389);
    const QImage shown = shownClient();
    const QRgb background =
        winlayer::qt::clientArea(*form)->palette().color(QPalette::Window).rgb();
    for (const QPoint point : {QPoint(435, 0), QPoint(450, 20), QPoint(473, 388), QPoint(499, 200)})
        EXPECT_EQ(shown.pixel(point), background) << point.x() << ", " << point.y();
}

TEST_F(MapWindowTest, RepaintsFromTheMapWhenAskedToPaint) {
    start();
    probe->map().setCell(0, 0, 7);
    winlayer::qt::clientArea(*form)->update();
    EXPECT_TRUE(showsPicture(shownClient(), 0, 0, tileImage(7)));
}

TEST_F(MapWindowTest, ACellThatIsNoTileIsReportedOnceAndTheProgramGoesOn) {
    std::vector<std::string> rows = patternRows();
    rows[2][3] = 'a'; // column 4, row 3 as a user counts: the value 33
    start(rows);
    winlayer::qt::clientArea(*form)->repaint();
    winlayer::qt::clientArea(*form)->repaint();
    ASSERT_EQ(recorder.errors().size(), 1u);
    const auto& error = recorder.errors().front();
    EXPECT_EQ(error.severity, winlayer::Severity::Notice);
    EXPECT_NE(error.text.find("column 4, row 3"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("33"), std::string::npos) << error.text;

    // Drawing stops at the cell: columns 0 to 2 and the two cells above it were drawn.
    drawn.clear();
    EXPECT_TRUE(probe->drawMap());
    EXPECT_EQ(drawn.size(), 3u * 11u + 2u);
    EXPECT_TRUE(winlayer::qt::window(*form)->isVisible());
}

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
    EXPECT_TRUE(open.front()->text().contains(QStringLiteral("column 1, row 7 ")))
        << open.front()->text().toStdString();
    EXPECT_EQ(open.front()->parentWidget(), winlayer::qt::window(*form));
    EXPECT_FALSE(open.front()->isModal());
    delete open.front();
}

TEST_F(MapWindowTest, ABadMapEndsStartUpWithStatusOneAndAFatalReport) {
    writeMap("not a map\r\n");
    createForms();
    EXPECT_EQ(gApplication->run(*form), 1);
    ASSERT_EQ(recorder.errors().size(), 1u);
    EXPECT_EQ(recorder.errors().front().severity, winlayer::Severity::Fatal);
    EXPECT_NE(recorder.errors().front().text.find("line 1"), std::string::npos);
    EXPECT_FALSE(winlayer::qt::window(*form)->isVisible());
    EXPECT_FALSE(winlayer::qt::window(*palette)->isVisible());
}

TEST_F(MapWindowTest, ClosingTheMapWindowEndsTheProgramWithStatusZeroWhileThePaletteShows) {
    writeMap(crLf(patternRows()));
    createForms();
    bool paletteWasShown = false;
    QTimer::singleShot(50, [&] {
        paletteWasShown = winlayer::qt::window(*palette)->isVisible();
        winlayer::qt::window(*form)->close();
    });
    EXPECT_EQ(gApplication->run(*form), 0);
    EXPECT_TRUE(paletteWasShown);
    EXPECT_FALSE(winlayer::qt::window(*palette)->isVisible());
    EXPECT_FALSE(form->isLoaded());
    EXPECT_TRUE(recorder.errors().empty());
}

} // namespace
