// SPDX-License-Identifier: MIT
// Shared by the windowing layer's own files and its backends; not for forms or controls.
#pragma once

#include "winlayer/form.h"
#include "winlayer/handler.h"
#include "winlayer/pointerpath.h"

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

// Called by Form's constructor and destructor. Throws std::logic_error when there is
// no Application yet.
void addForm(Form& form);
void removeForm(Form& form) noexcept;

// After the outermost handler: each form shows what the handlers drew (Form::Native's
// finishDrawing).
void finishDrawing(bool handlerFailed);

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
    // The pointer entries: a backend only translates its system's pointer events into these, in
    // client pixels. They keep the form's last pointer position, and a move with a button held
    // reaches the handlers along the dense path from there (pointerPath), so that a quick drag
    // enters every cell it crosses.
    static void pointerPressedAt(Form& form, int button, int modifiers, PointF at) {
        form.mLastPointer = at;
        const auto handler = [&] { form.onPointerPress(button, modifiers, at.x, at.y); };
        runHandlerReportingFailure(std::cref(handler));
    }
    // mergedStops() gives the positions the system merged into this move, oldest first (none
    // where it merges none); each is reached along the path too. It is asked only when the path
    // applies.
    template <typename MergedStops>
    static void pointerMovedTo(Form& form, int buttons, int modifiers, PointF to,
                               const MergedStops& mergedStops) {
        if (buttons != 0 && form.mLastPointer) {
            PointF from = *form.mLastPointer;
            for (const PointF& stop : mergedStops()) {
                pointerMovesAlong(form, buttons, modifiers, from, stop);
                from = stop;
            }
            pointerMovesAlong(form, buttons, modifiers, from, to);
        } else {
            pointerMove(form, buttons, modifiers, to);
        }
        form.mLastPointer = to;
    }
    static void pointerMovedTo(Form& form, int buttons, int modifiers, PointF to) {
        pointerMovedTo(form, buttons, modifiers, to, [] { return std::vector<PointF>(); });
    }
    static void pointerReleasedAt(Form& form, int button, int modifiers, PointF at) {
        form.mLastPointer = at;
        const auto handler = [&] { form.onPointerRelease(button, modifiers, at.x, at.y); };
        runHandlerReportingFailure(std::cref(handler));
    }
    // Whether the window may close; runs Unload when it does.
    static bool closeRequested(Form& form) { return form.closeRequested(); }
    static const FormDefinition& definition(const Form& form) { return form.mDefinition; }

private:
    static void pointerMove(Form& form, int buttons, int modifiers, PointF at) {
        const auto handler = [&] { form.onPointerMove(buttons, modifiers, at.x, at.y); };
        runHandlerReportingFailure(std::cref(handler));
    }
    static void pointerMovesAlong(Form& form, int buttons, int modifiers, PointF from, PointF to) {
        for (const PointF& point : pointerPath(from, to))
            pointerMove(form, buttons, modifiers, point);
    }
};

} // namespace detail
} // namespace winlayer
