// SPDX-License-Identifier: MIT
// Every shape of map file the tests know, through the whole start-up: the application runs the
// map window's Load, and a failure must stop it before the scroll bars and the palette appear.
#include "fixture.h"

#include <QTimer>

namespace {

using tilemap::test::MapFileCase;

// Whether start-up got to the scroll set-up and the palette.
struct StartupState {
    bool scrollBars = false;
    bool palette = false;
};

class StartupBatteryTest : public WindowTest {
protected:
    StartupState state() const {
        return {horizontalBar(probe->sorvane()) != nullptr,
                winlayer::qt::window(*palette)->isVisible()};
    }

    // Runs start-up as the program does; a map that loads is looked at once the window shows,
    // then closed. The timer is local, so it cannot fire into a later case.
    int runStartup(StartupState& shown) {
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            shown = state();
            winlayer::qt::window(*form)->close();
        });
        look.start(0);
        return gApplication->run(*form);
    }
};

TEST_F(StartupBatteryTest, EachMapFileEitherLoadsOrStopsStartUpWithItsError) {
    // No '@' anywhere, so a cell still holding the fresh window's 0 shows it was never replaced.
    for (const MapFileCase& c : tilemap::test::mapFileCases(patternRows('A', 8))) {
        SCOPED_TRACE(c.name);
        tilemap::test::placeMapFile(c, mapPath());
        // The map window refers to the palette: it goes first.
        probe.reset();
        form.reset();
        palette.reset();
        createForms();
        const std::size_t reportsBefore = recorder.errors().size();
        StartupState shown;
        const int status = runStartup(shown);
        EXPECT_EQ(probe->map(), c.expectedMap(0));
        std::vector<ErrorRecorder::Error> fatal;
        for (std::size_t i = reportsBefore; i < recorder.errors().size(); ++i)
            if (recorder.errors()[i].severity == winlayer::Severity::Fatal)
                fatal.push_back(recorder.errors()[i]);
        if (c.loads()) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(fatal.empty());
            EXPECT_TRUE(shown.scrollBars);
            EXPECT_TRUE(shown.palette);
            continue;
        }
        EXPECT_EQ(status, 1);
        ASSERT_EQ(fatal.size(), 1u);
        EXPECT_EQ(fatal.front().text, c.error(mapPath()));
        EXPECT_EQ(horizontalBar(probe->sorvane()), nullptr);
        EXPECT_FALSE(winlayer::qt::window(*palette)->isVisible());
        EXPECT_FALSE(winlayer::qt::window(*form)->isVisible());
    }
}

} // namespace
