// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace winlayer {

// Every event handler of every form and control runs through runHandlerReturningFailure: whatever
// leaves a handler is caught there and turned into text, so no error ever reaches the event loop.
// Handlers run one at a time; a handler that starts inside another (a control reacting to a
// setting) still runs to completion before the outer one goes on.

enum class Severity {
    Notice, // the program goes on; reported once per distinct text
    Fatal,  // start-up cannot go on; the program ends with status 1 after it is shown
};

using ErrorSink = std::function<void(Severity, const std::string& text)>;

// Runs handler; returns the error text if it failed. Never throws.
std::optional<std::string>
runHandlerReturningFailure(const std::function<void()>& handler) noexcept;

// Runs handler and reports a failure as a notice.
void runHandlerReportingFailure(const std::function<void()>& handler) noexcept;

void reportError(Severity severity, const std::string& text) noexcept;

// Replaces where errors go (tests record them); returns the previous sink. The new sink hears of
// every distinct notice once, whatever the previous one heard.
ErrorSink setErrorSink(ErrorSink sink);

// The sink the program starts with: standard error, plus a non-modal notice, or a modal box for
// a fatal error.
void defaultErrorSink(Severity severity, const std::string& text);

} // namespace winlayer
