// SPDX-License-Identifier: MIT
#include "fixture.h"

#include "plinket/plinket.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWindow>

namespace {

using PaletteTest = WindowTest;

struct Styles {
    int32_t normal; // DISPID 0x68030011
    int32_t hot;    // DISPID 0x68030010
    bool operator==(const Styles&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Styles& styles) {
    return out << styles.normal << "/" << styles.hot;
}

Styles stylesOf(Form2& palette, int tile) {
    return {palette.abtnmTile(tile).setting(0x68030011),
            palette.abtnmTile(tile).setting(0x68030010)};
}

void activate(Form2& palette, int tile) {
    QAbstractButton* button = buttonWidget(palette.abtnmTile(tile));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QImage look(Form2& palette, int tile) {
    return buttonWidget(palette.abtnmTile(tile))
        ->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

constexpr Styles kSelected{3, 3};
constexpr Styles kUnselected{0, 2};

TEST_F(PaletteTest, OpensWithTileZeroSelected) {
    start();
    EXPECT_TRUE(winlayer::qt::window(*palette)->isVisible());
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "0");
    EXPECT_EQ(palette->Label1.caption(), "Selected Tile Index");
    EXPECT_EQ(stylesOf(*palette, 0), kSelected);
    for (int tile = 1; tile <= 8; ++tile)
        EXPECT_EQ(stylesOf(*palette, tile), kUnselected) << "tile " << tile;
}

TEST_F(PaletteTest, IsAFixedTopLevelToolWindowWithTheControlsInPlace) {
    start();
    QWidget* window = winlayer::qt::window(*palette);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Form2"));
    EXPECT_EQ(window->size(), QSize(137, 285));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_FALSE(window->windowFlags() &
                 (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(palette->Sorvane1.zorder(), 2);
    const QRect buttons[] = {{8, 8, 57, 49},    {8, 64, 57, 49},   {8, 120, 57, 49},
                             {8, 176, 57, 49},  {72, 8, 57, 49},   {72, 64, 57, 49},
                             {72, 120, 57, 49}, {72, 176, 57, 49}, {72, 232, 57, 49}};
    for (int tile = 0; tile <= 8; ++tile)
        EXPECT_EQ(buttonWidget(palette->abtnmTile(tile))->geometry(), buttons[tile])
            << "tile " << tile;
    EXPECT_EQ(winlayer::qt::widget(palette->Label1)->geometry(), QRect(8, 232, 57, 25));
    EXPECT_EQ(winlayer::qt::widget(palette->lblmSelectedTileIndex)->geometry(),
              QRect(24, 264, 41, 17));
    // Tab order runs through the buttons in tile order.
    for (int tile = 0; tile < 8; ++tile)
        EXPECT_EQ(buttonWidget(palette->abtnmTile(tile))->nextInFocusChain(),
                  buttonWidget(palette->abtnmTile(tile + 1)));
}

TEST_F(PaletteTest, ActivatingMovesTheSelectionAndTheNumber) {
    start();
    activate(*palette, 7);
    activate(*palette, 2);
    EXPECT_EQ(stylesOf(*palette, 7), (Styles{0, 2}));
    EXPECT_EQ(stylesOf(*palette, 2), kSelected);
    EXPECT_EQ(stylesOf(*palette, 0), kUnselected);
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "2");

    activate(*palette, 2); // the selected one again: it stays selected
    EXPECT_EQ(stylesOf(*palette, 2), kSelected);
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "2");
    EXPECT_TRUE(recorder.errors().empty());
}

TEST_F(PaletteTest, TheSpaceKeyActivatesTheFocusedButton) {
    start();
    QAbstractButton* button = buttonWidget(palette->abtnmTile(5));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "5");
}

TEST_F(PaletteTest, TheSelectedLookAndTheHotLookShow) {
    start();
    const QImage selected = look(*palette, 0);
    const QImage idle = look(*palette, 1);
    // Same size, same picture in the middle, different margins.
    EXPECT_EQ(selected.copy(9, 5, 39, 39), tileImage(0));
    EXPECT_EQ(idle.copy(9, 5, 39, 39), tileImage(1));
    EXPECT_NE(selected.copy(0, 0, 57, 5), idle.copy(0, 0, 57, 5));

    QWindow* window = winlayer::qt::window(*palette)->windowHandle();
    QTest::mouseMove(window, buttonWidget(palette->abtnmTile(1))->geometry().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(palette->abtnmTile(1).isHot());
    const QImage hot = look(*palette, 1);
    EXPECT_NE(hot, idle);
    EXPECT_NE(hot, selected);
    EXPECT_EQ(hot.copy(9, 5, 39, 39), tileImage(1));
}

TEST_F(PaletteTest, ADisabledButtonShowsItsGreyedPicture) {
    start();
    palette->abtnmTile(4).setEnabled(false);
    const QImage greyed =
        winlayer::qt::image(winlayer::Picture::fromResource("tiles/tile4_grey.bmp"));
    EXPECT_EQ(look(*palette, 4).copy(9, 5, 39, 39), greyed);
    EXPECT_NE(greyed, tileImage(4));
}

TEST_F(PaletteTest, ComesUpWithTheMapWindowAsItsOwnedToolWindow) {
    writeMap(crLf(patternRows()));
    createForms();
    ASSERT_FALSE(form->load());
    // Shown by the map window's Load, it goes on screen once the map window does, so that it can
    // name it as its parent (a Wayland compositor knows no parent that is not on screen).
    QWidget* window = winlayer::qt::window(*palette);
    EXPECT_FALSE(window->isVisible());
    form->show();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(window->windowHandle());
    EXPECT_EQ(window->windowHandle()->transientParent(),
              winlayer::qt::window(*form)->windowHandle());
    EXPECT_EQ(winlayer::qt::window(*form)->windowHandle()->transientParent(), nullptr);
}

TEST_F(PaletteTest, IgnoresCloseRequestsAndClosesWithTheMapWindow) {
    start();
    EXPECT_FALSE(winlayer::qt::window(*palette)->close());
    EXPECT_TRUE(winlayer::qt::window(*palette)->isVisible());
    EXPECT_TRUE(palette->isLoaded());

    EXPECT_TRUE(winlayer::qt::window(*form)->close());
    EXPECT_FALSE(winlayer::qt::window(*palette)->isVisible());
    EXPECT_FALSE(palette->isLoaded());
}

TEST_F(PaletteTest, AnUnknownSettingOrStyleIsAnError) {
    start();
    EXPECT_THROW(palette->abtnmTile(1).setSetting(0x68030012, 0), std::invalid_argument);
    EXPECT_THROW(palette->abtnmTile(1).setSetting(0x68030010, 4), std::invalid_argument);
    EXPECT_THROW(palette->abtnmTile(9), std::out_of_range);
}

} // namespace
