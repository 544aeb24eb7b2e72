// SPDX-License-Identifier: MIT
#include "winlayer/application.h"

#include "winlayer/form.h"
#include "winlayer/handler.h"
#include "winlayer/runtime_p.h"

namespace winlayer {

// Starts the program through its first form, where a failed load is reported and returns 1 before
// the event loop begins, and finds the program's directory, preferring a non-empty one set in the
// runtime.
int Application::run(Form& startupForm) {
    if (const auto failure = startupForm.load()) {
        reportError(Severity::Fatal, *failure);
        return 1;
    }
    startupForm.show();
    return runEvents();
}

std::filesystem::path Application::programDirectory() {
    if (const detail::Runtime* runtime = detail::runtime();
        runtime && !runtime->programDirectory.empty())
        return runtime->programDirectory;
    return executableDirectory();
}

} // namespace winlayer
