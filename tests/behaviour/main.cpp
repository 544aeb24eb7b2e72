// SPDX-License-Identifier: MIT
#include "winlayer/application.h"

#include <gtest/gtest.h>

#include <cstdlib>

winlayer::Application* gApplication = nullptr;

int main(int argc, char** argv) {
#ifndef _WIN32
    // Real windows; without a display the Qt backend draws them offscreen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    testing::InitGoogleTest(&argc, argv);
    winlayer::Application application(argc, argv);
    gApplication = &application;
    return RUN_ALL_TESTS();
}
