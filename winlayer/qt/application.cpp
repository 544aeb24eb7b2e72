// SPDX-License-Identifier: MIT
#include "winlayer/application.h"

#include "winlayer/qt/native_p.h"
#include "winlayer/runtime_p.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace winlayer {

Application::Native::Native(int argc, char** argv) {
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

Application::Application(int argc, char** argv)
    : mRuntime(std::make_unique<detail::Runtime>())
    , mNative(std::make_unique<Native>(argc, argv)) {}

Application::~Application() = default;

int Application::runEvents() {
    return QApplication::exec();
}

namespace detail {

void showErrorBox(Severity severity, const std::string& text) {
    if (!qApp)
        return;
    const QString title = QStringLiteral("Tile map editor");
    QString message = QString::fromStdString(text);
    // A sentence in a box starts with a capital; the line on standard error stays as it is.
    if (!message.isEmpty())
        message[0] = message[0].toUpper();
    if (severity == Severity::Fatal) {
        QMessageBox::critical(nullptr, title, message);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace detail
} // namespace winlayer
