// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace winlayer {

class Form;

namespace detail {
struct Runtime;
} // namespace detail

// Who the program is to the desktop. Empty fields leave the backend's defaults.
struct Identity {
    // Reverse-DNS id: the name of the desktop entry (without ".desktop"), the Wayland app id, the
    // X11 window class (the second part of WM_CLASS) and the application name.
    std::string id;
    std::string name; // the command's name: the X11 instance name (the first part of WM_CLASS)
    // The name people know it by, as assistive technology announces the application (Windows
    // takes it from the executable's version resource).
    std::string displayName;
    std::string version; // shown by the desktop and assistive technology
    // Embedded pictures of the window icon, one per size, named as for Picture::fromResource;
    // set on every window.
    std::vector<std::string> iconResources;
};

// The one application object: it owns the windowing layer's state for the program's lifetime,
// so it must be created before the first form and destroyed after the last. The program takes
// no command-line arguments: those it is given are ignored.
class Application {
public:
    Application(int argc, char** argv, const Identity& identity = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Loads the start-up form and, if its Load succeeded, shows it and runs events until the last
    // form is unloaded (status 0). A failed Load is reported as fatal and gives status 1.
    int run(Form& startupForm);

    // The directory that holds the program's executable, named as the system names it. Throws
    // std::runtime_error ("cannot find the folder of the program: REASON") when the system cannot
    // say (a path too long for it to report, an executable no longer where it was started),
    // rather than give a wrong folder.
    static std::filesystem::path programDirectory();

    // The backend's half (winlayer/backend.h).
    class Native;

private:
    std::unique_ptr<detail::Runtime> mRuntime;
    std::unique_ptr<Native> mNative;
};

} // namespace winlayer
