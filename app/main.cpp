// SPDX-License-Identifier: MIT
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"

#include <exception>

int main(int argc, char** argv) {
    winlayer::Application application(argc, argv);
    try {
        Form2 palette;
        Form1 mapWindow(palette);
        return application.run(mapWindow);
    } catch (const std::exception& error) {
        // Only the forms' construction can get here (the embedded pictures are unreadable).
        winlayer::reportError(winlayer::Severity::Fatal, error.what());
        return 1;
    }
}
