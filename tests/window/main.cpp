// SPDX-License-Identifier: MIT
#include "winlayer/application.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

winlayer::Application* gApplication = nullptr;

int main(int argc, char** argv) {
    // The window tests draw into real windows; without a display they use the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    testing::InitGoogleTest(&argc, argv);
    winlayer::Application application(argc, argv);
    gApplication = &application;
    return RUN_ALL_TESTS();
}
