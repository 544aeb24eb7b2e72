// SPDX-License-Identifier: MIT
// Every shape of map file the tests know, through the whole start-up: the application runs the
// map window's Load, and a failure must stop it before the scroll bars and the palette appear.
#include "fixture.h"

namespace {

using tilemap::test::MapFileCase;

// Whether start-up got to the scroll set-up and the palette.
struct StartupState {
    bool looked = false;
    bool scrollBars = false;
    bool palette = false;
};

class StartupBattery : public Behaviour, public testing::WithParamInterface<MapFileCase> {};

TEST_P(StartupBattery, EitherLoadsTheMapOrStopsStartUpWithItsError) {
    const MapFileCase& c = GetParam();
    tilemap::test::placeMapFile(c, mapPath());
    createForms();
    // A map that loads is looked at once the window shows, then closed as a user closes it.
    StartupState shown;
    const driver::Later look([&] {
        shown = {true,
                 driver::scrollBar(*form, true).shown && driver::scrollBar(*form, false).shown,
                 driver::isShown(*palette)};
        driver::requestClose(*form);
    });
    const int status = gApplication->run(*form);
    EXPECT_EQ(probe->map(), c.expectedMap(0));
    std::vector<Reported> fatal;
    for (const Reported& error : errors)
        if (error.severity == winlayer::Severity::Fatal)
            fatal.push_back(error);
    if (c.loads()) {
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(fatal.empty());
        // A map of tiles only draws without a word; one with other cells gets its notice.
        bool drawable = true;
        for (int32_t row = 0; row < tilemap::kMapCells; ++row)
            for (int32_t column = 0; column < tilemap::kMapCells; ++column)
                drawable = drawable && probe->map().cell(column, row) >= 0 &&
                           probe->map().cell(column, row) < tilemap::kTileCount;
        if (drawable) {
            EXPECT_TRUE(errors.empty()) << errors.front().text;
        }
        if (!c.noticeAfterName.empty()) {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front().severity, winlayer::Severity::Notice);
            EXPECT_EQ(errors.front().text, mapName() + c.noticeAfterName);
        }
        EXPECT_TRUE(shown.looked);
        EXPECT_TRUE(shown.scrollBars);
        EXPECT_TRUE(shown.palette);
        EXPECT_FALSE(driver::isShown(*palette));
        EXPECT_FALSE(form->isLoaded());
        return;
    }
    EXPECT_EQ(status, 1);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal.front().text, c.error(mapName()));
    EXPECT_FALSE(driver::scrollBar(*form, true).shown);
    EXPECT_FALSE(driver::scrollBar(*form, false).shown);
    EXPECT_FALSE(driver::isShown(*palette));
    EXPECT_FALSE(driver::isShown(*form));
}

// No '@' anywhere, so a cell still holding the fresh window's 0 shows it was never replaced.
INSTANTIATE_TEST_SUITE_P(Files, StartupBattery,
                         testing::ValuesIn(tilemap::test::mapFileCases(patternRows('A', 8))),
                         [](const auto& test) { return test.param.name; });

} // namespace
