// SPDX-License-Identifier: MIT
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"

#include <exception>
#include <string>

namespace {

winlayer::Identity identity() {
    winlayer::Identity program;
    program.id = TILEMAP_APP_ID;
    program.name = "tilemap-editor";
    program.displayName = TILEMAP_APP_NAME;
    program.version = TILEMAP_VERSION;
    // The names are added from the smallest size up: 48 gives icons/tilemap-editor-48.png.
    for (int size : {48, 64, 128})
        program.iconResources.push_back("icons/tilemap-editor-" + std::to_string(size) + ".png");
    return program;
}

} // namespace

int main(int argc, char** argv) {
    // Declared outside the try block, so it still exists when the catch block reports an error;
    // the forms are already destroyed by then.
    winlayer::Application application(argc, argv, identity());
    try {
        // The map window's constructor takes the palette, so the palette must come first; locals
        // are destroyed in reverse order, so it also outlives the map window.
        Form2 palette;
        Form1 mapWindow(palette);
        return application.run(mapWindow);
    } catch (const std::exception& error) {
        // Only the forms' construction can get here (the embedded pictures are unreadable).
        winlayer::reportError(winlayer::Severity::Fatal, error.what());
        return 1;
    }
}
