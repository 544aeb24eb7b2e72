// SPDX-License-Identifier: MIT
// The Qt backend's answer to winlayer/backend.h: an entry for each thing it defines there, with the
// file that defines it, checked by winlayer/backend_check.cpp. Add the entry with the definition.
#pragma once

namespace winlayer::backend {

struct Defines {
    // Application and loop.
    static constexpr bool application = true;         // application.cpp
    static constexpr bool runEvents = true;           // application.cpp
    static constexpr bool executableDirectory = true; // winlayer/linux/executabledirectory.cpp
    static constexpr bool quitEvents = true;          // form.cpp
    // Window.
    static constexpr bool form = true;        // form.cpp
    static constexpr bool clientSize = true;  // form.cpp
    static constexpr bool showWindow = true;  // form.cpp
    static constexpr bool closeWindow = true; // form.cpp
    static constexpr bool windowShown = true; // form.cpp
    static constexpr bool label = true;       // label.cpp
    // Client pixels.
    static constexpr bool drawOnClient = true;   // form.cpp
    static constexpr bool finishDrawing = true;  // form.cpp
    static constexpr bool decodeResource = true; // picture.cpp
    // Sorvane's and Plinket's native halves.
    static constexpr bool sorvaneMakeNative = true; // sorvane/qt/sorvane.cpp
    static constexpr bool plinket = true;           // plinket/qt/plinket.cpp
    // Message boxes.
    static constexpr bool showErrorBox = true; // application.cpp, with notice.cpp
};

} // namespace winlayer::backend
