// SPDX-License-Identifier: MIT
#include "winlayer/qt/lockdown_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dbus/dbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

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

using Clock = std::chrono::steady_clock;

// How long the start-up waits for a session bus, all that is asked of it together.
constexpr std::chrono::milliseconds kBusPatience{1000};

int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kBusPatience.count()));
}

class BusConnection {
public:
    explicit BusConnection(const char* address) {
        DBusError error = DBUS_ERROR_INIT;
        mConnection = ::dbus_connection_open_private(address, &error);
        ::dbus_error_free(&error);
    }
    ~BusConnection() {
        if (!mConnection)
            return;
        ::dbus_connection_close(mConnection);
        ::dbus_connection_unref(mConnection);
    }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    bool connected() const { return mConnection != nullptr; }

    // Sends the call and waits for its answer until the deadline. False only when none came in
    // time; a reply, if one came, in reply (which the caller unrefs).
    bool answers(DBusMessage* call, Clock::time_point deadline, DBusMessage** reply = nullptr) {
        if (!call)
            return true;
        const int left = millisecondsLeft(deadline);
        DBusError error = DBUS_ERROR_INIT;
        DBusMessage* answer =
            left > 0 ? ::dbus_connection_send_with_reply_and_block(mConnection, call, left, &error)
                     : nullptr;
        ::dbus_message_unref(call);
        const bool silent = left <= 0 || ::dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) ||
                            ::dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT);
        ::dbus_error_free(&error);
        if (reply)
            *reply = answer;
        else if (answer)
            ::dbus_message_unref(answer);
        return !silent;
    }

    // Authenticates and registers with the bus, as every client does first. libdbus waits for
    // the authentication with no end inside a call, so it is done here first, step by step.
    bool hello(Clock::time_point deadline) {
        while (!::dbus_connection_get_is_authenticated(mConnection)) {
            const auto left = millisecondsLeft(deadline);
            if (left <= 0 || !::dbus_connection_get_is_connected(mConnection))
                return left > 0;
            ::dbus_connection_read_write(mConnection, left);
        }
        return answers(::dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS, "Hello"),
                       deadline);
    }

private:
    DBusConnection* mConnection = nullptr;
};

// The string a reply carries first, or empty.
std::string firstString(DBusMessage* reply) {
    const char* text = nullptr;
    if (reply &&
        ::dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
        return text;
    return {};
}

// Whether the bus at address, and the accessibility bus it leads to, answer what Qt's
// accessibility bridge will ask them before the deadline: registering, and the accessibility
// bus's address. A bus that cannot be reached at all fails Qt as fast, and counts as answering.
bool busAnswers(const char* address, Clock::time_point deadline) {
    BusConnection session(address);
    if (!session.connected())
        return true;
    if (!session.hello(deadline))
        return false;
    DBusMessage* owned = nullptr;
    DBusMessage* ask = ::dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS, "NameHasOwner");
    const char* service = "org.a11y.Bus";
    if (ask)
        ::dbus_message_append_args(ask, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
    if (!session.answers(ask, deadline, &owned))
        return false;
    dbus_bool_t hasOwner = FALSE;
    if (owned) {
        ::dbus_message_get_args(owned, nullptr, DBUS_TYPE_BOOLEAN, &hasOwner, DBUS_TYPE_INVALID);
        ::dbus_message_unref(owned);
    }
    if (!hasOwner)
        return true;
    DBusMessage* reply = nullptr;
    if (!session.answers(
            ::dbus_message_new_method_call(service, "/org/a11y/bus", service, "GetAddress"),
            deadline, &reply))
        return false;
    const std::string accessibilityBus = firstString(reply);
    if (reply)
        ::dbus_message_unref(reply);
    if (accessibilityBus.empty())
        return true;
    BusConnection accessibility(accessibilityBus.c_str());
    return !accessibility.connected() || accessibility.hello(deadline);
}

// With no session bus named and none in the user's runtime folder, libdbus would start one
// through "dbus-launch --autolaunch", and that daemon outlives the program by hours. Name an
// address of no kind libdbus knows instead: connecting then fails at once and starts nothing. A
// real session bus, named or at $XDG_RUNTIME_DIR/bus (which libdbus finds itself), is used as
// before (accessibility goes through it) if it answers within a second: Qt's accessibility
// bridge waits 25 s for each of its first calls, on the main thread, so a bus that takes the
// connection and never answers would keep the windows from showing for minutes. Such a bus is
// treated as none, for this process only.
void preventBusAutolaunch() {
    const Clock::time_point deadline = Clock::now() + kBusPatience;
    const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty()) {
        if (!busAnswers(named.constData(), deadline))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return;
    }
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray path = runtimeFolder + "/bus";
    struct stat bus {};
    if (!runtimeFolder.isEmpty() && ::stat(path.constData(), &bus) == 0 && S_ISSOCK(bus.st_mode) &&
        bus.st_uid == ::getuid()) {
        char* escaped = ::dbus_address_escape_value(path.constData());
        const bool answers =
            !escaped || busAnswers((std::string("unix:path=") + escaped).c_str(), deadline);
        ::dbus_free(escaped);
        if (answers)
            return;
    }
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
