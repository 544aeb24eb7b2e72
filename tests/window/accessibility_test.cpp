// SPDX-License-Identifier: MIT
// What assistive technology learns of the two windows, through Qt's accessibility interface: the
// same answers that its AT-SPI bridge gives a screen reader.
#include "fixture.h"

#include "map/tileset.h"
#include "plinket/plinket.h"

#include <QAbstractButton>
#include <QAccessible>

#include <set>

namespace {

using AccessibilityTest = WindowTest;

// EXPECT_NE rather than ASSERT_NE, because gtest's ASSERT macros need a void function; a null is
// recorded as a failure and still returned. Qt owns the interface, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* widget) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(interface, nullptr);
    return interface;
}

QAbstractButton* button(Form2& palette, int tile) {
    return buttonWidget(palette.abtnmTile(static_cast<int16_t>(tile)));
}

// Collecting every checked tile, not just the first, lets one comparison catch both a missing
// check and a second one: if 0 stayed checked after 7 was activated, the result would be {0, 7}
// rather than {7}.
std::set<int> checkedTiles(Form2& palette) {
    std::set<int> checked;
    for (int tile = 0; tile < 9; ++tile) {
        if (accessible(button(palette, tile))->state().checked)
            checked.insert(tile);
    }
    return checked;
}

TEST_F(AccessibilityTest, EveryTileButtonIsNamedAfterItsTileWithTheSameTip) {
    start();
    for (int tile = 0; tile < 9; ++tile) {
        SCOPED_TRACE("tile " + std::to_string(tile));
        const QString name = QString::fromUtf8(tilemap::tileInfo(tile).name);
        QAccessibleInterface* interface = accessible(button(*palette, tile));
        EXPECT_EQ(interface->text(QAccessible::Name), name);
        EXPECT_EQ(button(*palette, tile)->toolTip(), name);
        EXPECT_EQ(interface->role(), QAccessible::RadioButton);
        EXPECT_TRUE(interface->state().checkable);
        EXPECT_TRUE(interface->state().focusable);
    }
}

// Each button's one action, as a screen reader's user activates it.
void pressThroughAccessibility(QAbstractButton* button) {
    // Goes through the action interface instead of the widget's own click. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    QAccessibleActionInterface* actions = accessible(button)->actionInterface();
    ASSERT_NE(actions, nullptr);
    // value(0) gives an empty string for an empty list, so a button without actions fails the
    // comparison instead of reading out of range.
    ASSERT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::pressAction());
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

TEST_F(AccessibilityTest, OnlyTheSelectedButtonIsCheckedHoweverItIsActivated) {
    start();
    EXPECT_EQ(checkedTiles(*palette), std::set<int>{0});
    struct Step {
        int tile;
        // Both ways of activating share this signature, so one loop can mix them.
        void (*activate)(QAbstractButton*);
    };
    // The selected button activated again stays checked.
    for (const Step& step : {Step{7, click}, Step{2, pressThroughAccessibility}, Step{2, click},
                             Step{2, pressThroughAccessibility}, Step{0, click}}) {
        SCOPED_TRACE("activating " + std::to_string(step.tile));
        step.activate(button(*palette, step.tile));
        EXPECT_EQ(checkedTiles(*palette), std::set<int>{step.tile});
        // The caption shows that the palette's own selection followed, not just the check mark:
        // after the first step it must read "7".
        EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), std::to_string(step.tile));
    }
}

TEST_F(AccessibilityTest, TheFocusIsKnownThoughTheButtonDoesNotDrawIt) {
    start();
    QWidget* window = winlayer::qt::window(*palette);
    window->activateWindow();
    // A widget has the focus only while its window is active, so hasFocus() below depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAbstractButton* focused = button(*palette, 3);
    // The button may already hold the focus; the reference image must be taken without it.
    focused->clearFocus();
    QCoreApplication::processEvents();
    const QImage unfocused = focused->grab().toImage();
    // The Tab reason marks the focus as coming from the keyboard, the case in which styles usually
    // draw a focus frame.
    focused->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // Without the focus, the image comparison at the end would pass without testing anything.
    ASSERT_TRUE(focused->hasFocus());
    EXPECT_TRUE(accessible(focused)->state().focused);
    // A neighbour is checked too, so that a state reported for every button would fail.
    EXPECT_FALSE(accessible(button(*palette, 4))->state().focused);
    EXPECT_EQ(focused->grab().toImage(), unfocused) << "the focus must not change the look";
}

TEST_F(AccessibilityTest, TheFormsAreWindowsAndTheMapViewIsANamedCanvas) {
    start();
    EXPECT_EQ(accessible(winlayer::qt::window(*form))->role(), QAccessible::Window);
    EXPECT_EQ(accessible(winlayer::qt::window(*palette))->role(), QAccessible::Window);
    QAccessibleInterface* view = accessible(winlayer::qt::clientArea(*form));
    EXPECT_EQ(view->role(), QAccessible::Canvas);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Tile map"));
    // Only the presence of a description is required, so its wording can change freely.
    EXPECT_FALSE(view->text(QAccessible::Description).isEmpty());
    // The palette's client area only holds its controls.
    EXPECT_EQ(accessible(winlayer::qt::clientArea(*palette))->role(), QAccessible::Client);
}

} // namespace

namespace {

// The relations of a kind the label has, as the names of the other ends.
QStringList related(winlayer::Label& label, QAccessible::Relation kind) {
    QStringList names;
    // The kind describes the other end, not the label passed in: asking for Label finds what
    // labels it, and Labelled finds what it labels. Entries whose flags are not exactly that kind
    // are skipped.
    for (const auto& [other, relation] : accessible(winlayer::qt::widget(label))->relations(kind))
        if (relation == kind)
            names.append(other->text(QAccessible::Name));
    return names;
}

TEST_F(AccessibilityTest, TheSelectedTileNumberIsLabelledByItsHeading) {
    start();
    EXPECT_EQ(related(palette->lblmSelectedTileIndex, QAccessible::Label),
              QStringList{QStringLiteral("Selected Tile Index")});
    // The same link seen from the heading: the other end's name is its caption, "0" for the tile
    // selected at start.
    EXPECT_EQ(related(palette->Label1, QAccessible::Labelled), QStringList{QStringLiteral("0")});
    // Being labelled must not replace the number's own name, or the selected index would no longer
    // be read out.
    EXPECT_EQ(
        accessible(winlayer::qt::widget(palette->lblmSelectedTileIndex))->text(QAccessible::Name),
        QStringLiteral("0"));
}

} // namespace
