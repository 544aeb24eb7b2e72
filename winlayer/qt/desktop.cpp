// SPDX-License-Identifier: MIT
#include "winlayer/qt/desktop_p.h"

#include "winlayer/qt/native_p.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>

namespace winlayer::detail {
namespace {

// Shows the tool window again when the window system has minimised it on its own while its owner
// stayed on screen: as soon as the owner is used or restored.
class OwnedWindowKeeper final : public QObject {
public:
    OwnedWindowKeeper(QWidget& tool, QWindow& owner)
        : QObject(&tool)
        , mTool(&tool) {
        owner.installEventFilter(this);
        connect(&owner, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state != Qt::WindowMinimized)
                restore();
        });
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            restore();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void restore() {
        if (mTool && mTool->isVisible() && mTool->isMinimized())
            mTool->setWindowState(mTool->windowState() & ~Qt::WindowMinimized);
    }

    QPointer<QWidget> mTool;
};

// The owner keeps the activation when the program shows its tool window: a window manager that
// focuses new transients anyway (fluxbox ignores the user time of 0 that Qt maps the tool window
// with) is asked to give the activation back once the tool window is on screen, so that the
// request comes after that focus.
class OwnerKeepsActivation final : public QObject {
public:
    OwnerKeepsActivation(QWidget& tool, QWidget& owner)
        : QObject(&tool)
        , mTool(&tool)
        , mOwner(&owner) {
        tool.installEventFilter(this);
        tool.windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Not a spontaneous show: that is the window system restoring the window.
        if (watched == mTool && event->type() == QEvent::Show && !event->spontaneous())
            mShowing = true;
        if (mShowing && watched != mTool && event->type() == QEvent::Expose &&
            mTool->windowHandle()->isExposed()) {
            mShowing = false;
            if (mOwner)
                mOwner->activateWindow();
        }
        return false;
    }

private:
    QPointer<QWidget> mTool;
    QPointer<QWidget> mOwner;
    bool mShowing = false;
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name, uint16_t length) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

template <std::size_t N>
xcb_atom_t internAtom(xcb_connection_t* connection, const char (&name)[N]) {
    return internAtom(connection, name, N - 1);
}

} // namespace

xcb_connection_t* xcbConnection() {
    // The offscreen platform answers as X11 too, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return x11->connection();
}

void makeOwned(QWidget& tool, QWidget& owner) {
    // The keyboard stays with the owner: the tool window is activated by using it. (On X11 this
    // maps it with a user time of 0, which tells the window manager not to focus it.)
    tool.setAttribute(Qt::WA_ShowWithoutActivating);
    tool.winId();
    owner.winId();
    tool.windowHandle()->setTransientParent(owner.windowHandle());
    new OwnedWindowKeeper(tool, *owner.windowHandle());
    if (xcbConnection())
        new OwnerKeepsActivation(tool, owner);
}

void askForNoTaskbarEntry(QWidget& window) {
    xcb_connection_t* connection = xcbConnection();
    if (!connection || window.isVisible())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Qt adds its own states to these when it maps the window.
    const std::array<xcb_atom_t, 2> states = {
        internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        internAtom(connection, "_NET_WM_STATE_SKIP_PAGER"),
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
}

void askForMoveOnlyFrame(QWidget& window) {
    xcb_connection_t* connection = xcbConnection();
    if (!connection)
        return;
    // The Motif hint: flags, functions, decorations, input mode, status. Qt's nearest (a title and
    // no buttons) offers resizing and leaves the decorations to the window manager, which then
    // draws buttons that do nothing and leaves the title too little room.
    constexpr uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2;
    constexpr uint32_t kMove = 4;
    constexpr uint32_t kBorder = 2, kTitle = 8;
    const std::array<uint32_t, 5> hints = {kFunctionsGiven | kDecorationsGiven, kMove,
                                           kBorder | kTitle, 0, 0};
    const xcb_atom_t motif = internAtom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), motif, motif, 32,
                        static_cast<uint32_t>(hints.size()), hints.data());
}

} // namespace winlayer::detail
