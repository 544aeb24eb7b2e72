// SPDX-License-Identifier: MIT
// Painting itself runs on both backends (tests/behaviour); what is Qt's own is that no pointer
// move is merged away.
#include "fixture.h"

namespace {

using PointerTest = WindowTest;

// Also run on the xcb platform under Xvfb (tests/e2e), which turns merging on while the
// application is constructed.
TEST_F(PointerTest, PointerMovesAreNeverMerged) {
    start();
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressTabletEvents));
}

} // namespace
