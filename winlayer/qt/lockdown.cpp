// SPDX-License-Identifier: MIT
#include "winlayer/qt/lockdown_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winlayer::detail {
namespace {

constexpr char kPluginPathVariable[] = "QT_PLUGIN_PATH";

// Qt's own way of naming a plugin folder: canonical, so that lists can be compared.
QString canonicalFolder(const QString& path) {
    return QDir(path).canonicalPath();
}

// The embedded qt.conf (winlayer/qt/qt.conf.in) names the system's Qt folders and is read in place
// of any qt.conf file beside the program. What remains is the plugin search: Qt adds the
// program's own folder to it when the application object is made, and keeps it there even after
// setLibraryPaths(), unless that folder was among the paths Qt had worked out before. So Qt works
// them out first with the folder appended to QT_PLUGIN_PATH, and they are set without it.
void lockDownPluginSearch() {
    const QString programFolder =
        canonicalFolder(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    const bool userSet = qEnvironmentVariableIsSet(kPluginPathVariable);
    const QByteArray userValue = qgetenv(kPluginPathVariable);
    for (const QByteArray& entry : userValue.split(QDir::listSeparator().toLatin1())) {
        if (!entry.isEmpty() && canonicalFolder(QFile::decodeName(entry)) == programFolder)
            return; // the user chose to search it
    }
    if (programFolder.isEmpty())
        return;

    QByteArray withFolder = userValue;
    if (!withFolder.isEmpty())
        withFolder += QDir::listSeparator().toLatin1();
    qputenv(kPluginPathVariable, withFolder + QFile::encodeName(programFolder));
    QStringList paths = QCoreApplication::libraryPaths();
    if (userSet)
        qputenv(kPluginPathVariable, userValue);
    else
        qunsetenv(kPluginPathVariable);
    paths.removeAll(programFolder);
    QCoreApplication::setLibraryPaths(paths);
}

// With no session bus named and none in the user's runtime folder, libdbus would start one
// through "dbus-launch --autolaunch", and that daemon outlives the program by hours. Name an
// address of no kind libdbus knows instead: connecting then fails at once and starts nothing. A
// real session bus, named or at $XDG_RUNTIME_DIR/bus (which libdbus finds itself), is used as
// before: accessibility goes through it.
void preventBusAutolaunch() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (!runtimeFolder.isEmpty() && ::stat((runtimeFolder + "/bus").constData(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode) && bus.st_uid == ::getuid())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// A program started with standard input, output or error closed would hand out that number to
// the next file it opens (the X connection, the map file), and a diagnostic meant for standard
// error would go there instead. Such a stream is opened on /dev/null first.
void openClosedStandardStreams() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Lowest first, so the descriptor opened is the one that is missing.
        ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

// A diagnostic written to a pipe whose reader has gone must not end the program: the write
// fails with EPIPE instead, and the program runs on.
void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace

void lockDownStartUp() {
    openClosedStandardStreams();
    ignoreBrokenPipes();
    lockDownPluginSearch();
    preventBusAutolaunch();
}

} // namespace winlayer::detail
