// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace winlayer {

class Form;

// The one application object. The program takes no command-line arguments: those it is given are
// ignored.
class Application {
public:
    Application(int argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Loads the start-up form and, if its Load succeeded, shows it and runs events until the last
    // form is unloaded (status 0). A failed Load is reported as fatal and gives status 1.
    int run(Form& startupForm);

    // The directory that holds the program's executable, without a trailing separator.
    static std::string programDirectory();
    // For tests, which run a form's start-up against a folder of their own.
    static void setProgramDirectoryForTesting(std::string directory);

private:
    int mArgc = 1;
    char* mArgv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> mApplication;
};

} // namespace winlayer
