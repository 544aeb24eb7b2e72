// SPDX-License-Identifier: MIT
// Shared by the windowing layer's own files and its backends; not for forms or controls.
#pragma once

#include "winlayer/form.h"
#include "winlayer/handler.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace winlayer {

class Picture;

namespace detail {

// Everything the windowing layer keeps while the program runs, but for the backends' caches and
// values made once for the process (see runtime.cpp). The Application owns the one instance, so
// its lifetime is the program's and nothing outlives it for tests to reset.
struct Runtime {
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    std::vector<Form*> forms; // live forms, in the order they were created
    ErrorSink sink = defaultErrorSink;
    std::set<std::string> reportedNotices;
    int handlerDepth = 0;                   // handlers running, the outermost included
    std::filesystem::path programDirectory; // set by tests; empty: the executable's folder
    std::function<void(const Form&, const Picture&, int32_t x, int32_t y)> drawObserver;
};

// The application's runtime; null before the Application is created and after it is gone.
Runtime* runtime();

// Called by the backend's Form constructor and destructor. Throws std::logic_error when there is
// no Application yet.
void addForm(Form& form);
void removeForm(Form& form) noexcept;

// Runs a form's event handlers through the handler runner; the backends call these. A handler
// that captures more than a pointer is passed by reference: copied into the std::function it
// would be allocated, at every pointer move.
struct FormEvents {
    static void paint(Form& form) {
        runHandlerReportingFailure([&] { form.onPaint(); });
    }
    static void resize(Form& form) {
        runHandlerReportingFailure([&] { form.onResize(); });
    }
    static void pointerPress(Form& form, int button, int modifiers, double x, double y) {
        const auto handler = [&] { form.onPointerPress(button, modifiers, x, y); };
        runHandlerReportingFailure(std::cref(handler));
    }
    static void pointerMove(Form& form, int buttons, int modifiers, double x, double y) {
        const auto handler = [&] { form.onPointerMove(buttons, modifiers, x, y); };
        runHandlerReportingFailure(std::cref(handler));
    }
    static void pointerRelease(Form& form, int button, int modifiers, double x, double y) {
        const auto handler = [&] { form.onPointerRelease(button, modifiers, x, y); };
        runHandlerReportingFailure(std::cref(handler));
    }
    // Whether the window may close; runs Unload when it does.
    static bool closeRequested(Form& form) { return form.closeRequested(); }
    static const FormDefinition& definition(const Form& form) { return form.mDefinition; }
};

// Provided by the backend.
// After the outermost handler returns: shows on screen what the handlers drew.
void finishDrawing(bool handlerFailed);
// Ends the event loop of Application::run with status.
void quitEvents(int status);
// Shows an error to the user in a box: modal for a fatal error, non-modal for a notice.
void showErrorBox(Severity severity, const std::string& text);

} // namespace detail
} // namespace winlayer
