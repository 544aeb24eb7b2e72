// SPDX-License-Identifier: MIT
// The Windows editor as it starts, map window and palette, ending after the map window's first
// WM_PAINT (its Paint included).
#include "firstpaint_win32.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/application.h"
#include "winlayer/win32/native_p.h"

int main(int argc, char** argv) {
    winlayer::Application application(argc, argv);
    Form2 palette;
    Form1 mapWindow(palette);
    bool painted = false;
    winlayer::win32::formWindow(mapWindow).addMessageHook(
        [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_PAINT && !painted) {
                painted = true;
                ::PostMessageW(winlayer::win32::window(mapWindow), kFirstPaintDone, 0, 0);
            } else if (message == kFirstPaintDone) {
                reportFirstPaint();
                // Ends the event loop at once: the palette refuses to close.
                ::PostQuitMessage(0);
                return 0;
            }
            return std::nullopt;
        });
    return application.run(mapWindow);
}
