// SPDX-License-Identifier: MIT
// The Qt 6 Widgets backend: its Driver (the contract: winlayer/backend.h; the walk through it:
// docs/backends.md).
// Implemented:
// - application and loop: ApplicationObject, the Driver, showErrorBox here; quitEvents
//   (form.cpp); executableDirectory from /proc (winlayer/linux/).
// - window: FormWindow and its ClientArea (form.cpp), owned tool windows (desktop.cpp),
//   LabelWidget (label.cpp).
// - client pixels: the client's FramebufferView in plain memory, shown as a QImage over it
//   (form.cpp); decodeResource (picture.cpp).
// - pointer and keys in: ClientArea's events to FormEvents, moves unmerged (form.cpp).
// - the controls: Sorvane's bars (sorvane/qt/sorvane.cpp), Plinket (plinket/qt/plinket.cpp).
// - message boxes: the notices (notice.cpp).
// - beside the contract: the start-up lockdown (lockdown.cpp), the application's accessible name
//   (accessibility.cpp).
// Not implemented: the optional AllocatePixels (Qt shows a QImage over plain memory).
// Not here: the pointer entries and path (FormEvents, winlayer/runtime_p.h) and the framebuffer
// (shared).
#include "winlayer/application.h"

#include "winlayer/backend.h"
#include "winlayer/qt/desktop_p.h"
#include "winlayer/qt/lockdown_p.h"
#include "winlayer/qt/native_p.h"
#include "winlayer/runtime_p.h"
#include "winlayer/scale_p.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace winlayer {

namespace {

// Qt's messages while the application object is made. Without a display the platform plugin
// fails there with a fatal message, after which Qt aborts (a core file, and advice to reinstall);
// the program says instead in one line that no display could be opened, with Qt's reasons, and
// ends with status 1. Messages of a start-up that works are passed on afterwards.
class StartupMessages {
public:
    StartupMessages() {
        sInstance = this;
        mPrevious = qInstallMessageHandler(&StartupMessages::handle);
    }
    ~StartupMessages() {
        {
            std::lock_guard lock(sMutex);
            qInstallMessageHandler(mPrevious);
            sInstance = nullptr;
        }
        for (const Held& message : mHeld) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
            mPrevious(message.type, context, message.text);
        }
    }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

private:
    struct Held {
        QtMsgType type;
        std::string category;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        std::lock_guard lock(sMutex);
        if (!sInstance) // a thread of the plugin's, just as the handler was taken down
            return;
        if (type == QtFatalMsg)
            noDisplay(text);
        sInstance->mHeld.push_back({type, context.category ? context.category : "", text});
    }

    [[noreturn]] static void noDisplay(const QString& fatal) {
        QStringList reasons;
        for (const Held& message : sInstance->mHeld)
            if (message.category.starts_with("qt.qpa"))
                reasons << sentence(message.text);
        if (reasons.isEmpty())
            reasons << sentence(fatal.section(u'.', 0, 0));
        constexpr QStringView kAvailable = u"Available platform plugins are: ";
        if (const qsizetype at = fatal.indexOf(kAvailable); at >= 0)
            reasons << QStringLiteral("the platform plugins there are: ") +
                           sentence(fatal.mid(at + kAvailable.size()));
        const QString line = QStringLiteral("tilemap-editor: no display could be opened: ") +
                             reasons.join(QStringLiteral("; ")) + QStringLiteral(" (") +
                             setting("DISPLAY") + QStringLiteral(", ") +
                             setting("WAYLAND_DISPLAY") + QStringLiteral(", ") +
                             setting("QT_QPA_PLATFORM") + QStringLiteral(")\n");
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // Not abort(): nothing is wrong with the program, and no core file is wanted.
        std::_Exit(1);
    }

    static QString sentence(const QString& text) {
        QString trimmed = text.trimmed();
        while (trimmed.endsWith(u'.'))
            trimmed.chop(1);
        return trimmed;
    }

    static QString setting(const char* name) {
        if (!qEnvironmentVariableIsSet(name))
            return QString::fromLatin1(name) + QStringLiteral(" is not set");
        return QString::fromLatin1(name) + QStringLiteral(" is \"") + qEnvironmentVariable(name) +
               u'"';
    }

    static inline std::mutex sMutex;
    static inline StartupMessages* sInstance = nullptr;
    QtMessageHandler mPrevious = nullptr;
    std::vector<Held> mHeld;
};

// Qt scales by fractions, where a tile pixel would come out as blocks of uneven sizes (or
// smoothed): the screens' factors are rounded as the Windows program rounds dpi / 96, and so is a
// factor the user sets with QT_SCALE_FACTOR, which Qt itself takes as it is. Before the application
// exists.
void wholeScaleFactors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    bool valid = false;
    const double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&valid);
    if (valid && asked > 0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(detail::wholeScale(asked)));
}

} // namespace

namespace qt {

ApplicationObject::ApplicationObject(int argc, char** argv, const Identity& identity) {
    detail::lockDownStartUp();
    static char fallbackName[] = "tilemap-editor";
    mArgv[0] = argc > 0 && argv && argv[0] ? argv[0] : fallbackName;
    if (!identity.name.empty()) {
        // X11 takes the first part of WM_CLASS from -name, the second from the application name.
        static char nameOption[] = "-name";
        mInstanceName = identity.name;
        mArgv[mArgc++] = nameOption;
        mArgv[mArgc++] = mInstanceName.data();
    }
    wholeScaleFactors();
    {
        StartupMessages messages;
        mApplication = std::make_unique<QApplication>(mArgc, mArgv);
    }
    applyIdentity(identity);
    // Painting follows every reported pointer position: none may be merged away. Set only now,
    // because the xcb platform turns merging on while the application is being constructed.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    // The program ends when its last form is unloaded, not when Qt sees no visible window.
    QApplication::setQuitOnLastWindowClosed(false);
}

void ApplicationObject::applyIdentity(const Identity& identity) {
    if (!identity.id.empty()) {
        QCoreApplication::setApplicationName(QString::fromStdString(identity.id));
        QGuiApplication::setDesktopFileName(QString::fromStdString(identity.id));
    }
    if (!identity.displayName.empty())
        detail::announceApplicationAs(QString::fromStdString(identity.displayName));
    if (!identity.version.empty())
        QCoreApplication::setApplicationVersion(QString::fromStdString(identity.version));
    QIcon icon;
    for (const std::string& resource : identity.iconResources) {
        const QImage image =
            detail::readResourceImage(QStringLiteral(":/") + QString::fromStdString(resource));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

int ApplicationObject::runEvents() {
    return QApplication::exec();
}

} // namespace qt

namespace detail {

void showErrorBox(Severity severity, const std::string& text) {
    if (!qApp)
        return;
    const QString title = QStringLiteral("Tile Map Editor");
    QString message = QString::fromStdString(text);
    // A sentence in a box starts with a capital; the line on standard error stays as it is.
    if (!message.isEmpty())
        message[0] = message[0].toUpper();
    if (severity == Severity::Fatal) {
        // The text names a path and quotes the system: never taken as markup.
        QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, messageOwner());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    showNotice(title, message);
}

constinit const Driver driver{
    .makeApplication = makeNative<qt::ApplicationObject>,
    .quitEvents = quitEvents,
    .executableDirectory = linuxExecutableDirectory,
    .makeForm = makeNative<qt::FormWindow>,
    .makeLabel = makeNative<qt::LabelWidget>,
    .decodeResource = decodeResource,
    .showErrorBox = showErrorBox,
};

} // namespace detail
} // namespace winlayer
