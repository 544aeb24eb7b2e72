// SPDX-License-Identifier: MIT
#include "winlayer/application.h"

#include "winlayer/form.h"
#include "winlayer/handler.h"

#include <QApplication>
#include <QFile>

namespace winlayer {

Application::Application(int argc, char** argv) {
    static char fallbackName[] = "tilemap-editor";
    mArgv[0] = argc > 0 && argv && argv[0] ? argv[0] : fallbackName;
    mApplication = std::make_unique<QApplication>(mArgc, mArgv);
    // Painting follows every reported pointer position: none may be merged away. Set only now,
    // because the xcb platform turns merging on while the application is being constructed.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    // The program ends when its last form is unloaded, not when Qt sees no visible window.
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() = default;

int Application::run(Form& startupForm) {
    if (const auto failure = startupForm.load()) {
        reportError(Severity::Fatal, *failure);
        return 1;
    }
    startupForm.show();
    return QApplication::exec();
}

namespace {
std::string& programDirectoryOverride() {
    static std::string directory;
    return directory;
}
} // namespace

void Application::setProgramDirectoryForTesting(std::string directory) {
    programDirectoryOverride() = std::move(directory);
}

std::string Application::programDirectory() {
    if (!programDirectoryOverride().empty())
        return programDirectoryOverride();
    // The bytes of the native path, so that any directory name reaches the file API unchanged.
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

} // namespace winlayer
