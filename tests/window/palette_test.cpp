// SPDX-License-Identifier: MIT
#include "fixture.h"

#include "plinket/plinket.h"

#include <QAbstractButton>
#include <QWindow>

namespace {

using PaletteTest = WindowTest;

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

} // namespace
