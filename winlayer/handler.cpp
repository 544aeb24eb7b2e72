// SPDX-License-Identifier: MIT
#include "winlayer/handler.h"

#include "winlayer/backend.h"
#include "winlayer/runtime_p.h"

#include "map/outsidetext.h"

#include <cstdio>
#include <exception>

namespace winlayer {
namespace {

// Turns whatever a handler throws into text and passes it on: callHandler catches it, runHandler
// hands it to reportError, and that drops notices already seen before calling the sink. The
// nesting depth, the seen notices and the sink all live in the shared runtime; without one,
// handlers still run and errors are only printed.
struct DepthGuard {
    explicit DepthGuard(detail::Runtime* runtime)
        : mRuntime(runtime) {
        if (mRuntime)
            ++mRuntime->handlerDepth;
    }
    ~DepthGuard() {
        if (mRuntime)
            --mRuntime->handlerDepth;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    detail::Runtime* mRuntime;
};

// Outside text in a report reaches the terminal with its controls escaped, never acting on it.
void printError(const std::string& text) {
    std::fprintf(stderr, "tilemap-editor: %s\n", tilemap::terminalText(text).c_str());
    std::fflush(stderr);
}

} // namespace

std::optional<std::string>
runHandlerReturningFailure(const std::function<void()>& handler) noexcept {
    detail::Runtime* runtime = detail::runtime();
    std::optional<std::string> failure;
    {
        DepthGuard depth(runtime);
        try {
            handler();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "an unknown error left an event handler";
        }
    }
    // What the handlers drew reaches the screen once the outermost one has returned.
    if (runtime && runtime->handlerDepth == 0) {
        try {
            detail::finishDrawing(failure.has_value());
        } catch (const std::exception& error) {
            failure = failure.value_or(error.what());
        }
    }
    return failure;
}

void runHandlerReportingFailure(const std::function<void()>& handler) noexcept {
    if (const auto failure = runHandlerReturningFailure(handler))
        reportError(Severity::Notice, *failure);
}

void reportError(Severity severity, const std::string& text) noexcept {
    try {
        detail::Runtime* runtime = detail::runtime();
        if (!runtime) {
            printError(text);
            return;
        }
        // A handler that fails the same way at every repaint is reported once.
        if (severity == Severity::Notice && !runtime->reportedNotices.insert(text).second)
            return;
        if (runtime->sink)
            runtime->sink(severity, text);
    } catch (...) {
        try {
            printError(text);
        } catch (...) {
        }
    }
}

ErrorSink setErrorSink(ErrorSink newSink) {
    detail::Runtime* runtime = detail::runtime();
    // With no runtime there is nowhere to keep a sink, so the new one is dropped.
    if (!runtime)
        return {};
    ErrorSink previous = std::move(runtime->sink);
    runtime->sink = std::move(newSink);
    runtime->reportedNotices.clear();
    return previous;
}

void defaultErrorSink(Severity severity, const std::string& text) {
    printError(text);
    // Escaped as on the terminal, with the isolates around outside text kept: in a box neither its
    // line ends nor its direction controls can rearrange the rest of the message.
    detail::driver.showErrorBox(severity, tilemap::boxText(text));
}

} // namespace winlayer
