// SPDX-License-Identifier: MIT
#include "winlayer/application.h"

#include "winlayer/backend.h"
#include "winlayer/form.h"
#include "winlayer/handler.h"
#include "winlayer/runtime_p.h"

namespace winlayer {

// The runtime is declared first, so it exists before the backend's half is made and outlives it on
// destruction.
Application::Application(int argc, char** argv, const Identity& identity)
    : mRuntime(std::make_unique<detail::Runtime>())
    , mNative(detail::driver.makeApplication(argc, argv, identity)) {}

// Defined here because the unique_ptr members need their complete types to delete them.
Application::~Application() = default;

int Application::run(Form& startupForm) {
    if (const auto failure = startupForm.load()) {
        // Reported before anything is shown; the event loop never starts.
        reportError(Severity::Fatal, *failure);
        return 1;
    }
    startupForm.show();
    return mNative->runEvents();
}

std::filesystem::path Application::programDirectory() {
    // A directory set in the runtime takes precedence over the executable's.
    if (const detail::Runtime* runtime = detail::runtime();
        runtime && !runtime->programDirectory.empty())
        return runtime->programDirectory;
    return detail::driver.executableDirectory();
}

} // namespace winlayer
