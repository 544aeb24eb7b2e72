// SPDX-License-Identifier: MIT
#include "winlayer/qt/desktop_p.h"

#include "winlayer/qt/native_p.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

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

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name, uint16_t length) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

template <std::size_t N>
xcb_atom_t internAtom(xcb_connection_t* connection, const char (&name)[N]) {
    return internAtom(connection, name, N - 1);
}

xcb_connection_t* xcbConnection() {
    // The offscreen platform answers as X11 too, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return x11->connection();
}

// Places a window that is being shown with its centre on owner's. Where owner is, is asked of the
// window system: Qt learns of a window manager's placement only later.
void centreOver(QWidget& window, QWidget& owner) {
    QPoint origin = owner.mapToGlobal(QPoint(0, 0));
    if (xcb_connection_t* connection = xcbConnection()) {
        const auto id = static_cast<xcb_window_t>(owner.winId());
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
        const Reply<xcb_translate_coordinates_reply_t> place(
            geometry ? xcb_translate_coordinates_reply(
                           connection,
                           xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr)
                     : nullptr);
        if (place) {
            const qreal ratio = owner.devicePixelRatioF();
            origin = QPoint(qRound(place->dst_x / ratio), qRound(place->dst_y / ratio));
        }
    }
    const QPoint centre = origin + QPoint(owner.width() / 2, owner.height() / 2);
    QPoint place = centre - QPoint(window.width() / 2, window.height() / 2);
    // Wholly inside the work area where it fits: an owner at an edge of the screen would put part
    // of it off the screen, and with no window manager nothing moves it back. The frame comes
    // from a window manager once the window is mapped: until then its owner's is the estimate.
    if (const QScreen* screen = owner.screen()) {
        const QRect work = screen->availableGeometry();
        const QWindow* framed = window.windowHandle();
        QMargins frame = framed ? framed->frameMargins() : QMargins();
        if (frame.isNull() && owner.windowHandle())
            frame = owner.windowHandle()->frameMargins();
        const QSize outer = window.size().grownBy(frame);
        place.setX(std::clamp(place.x(), work.left(),
                              std::max(work.left(), work.left() + work.width() - outer.width())));
        place.setY(std::clamp(place.y(), work.top(),
                              std::max(work.top(), work.top() + work.height() - outer.height())));
    }
    window.move(place);
}

// Centred over its owner once its size is known: a message box sizes itself as it is shown.
class Notice final : public QMessageBox {
public:
    Notice(const QString& title, const QString& text, QWidget* owner)
        : QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, owner)
        , mOwner(owner) {
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(false);
        // It quotes the map file's path and its bytes: never taken as markup.
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (mOwner)
            centreOver(*this, *mOwner);
    }

private:
    QPointer<QWidget> mOwner;
};

} // namespace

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

QWidget* messageOwner() {
    Form* main = Form::mainWindow();
    QWidget* window = main ? &main->native() : nullptr;
    return window && window->isVisible() && !window->isMinimized() ? window : nullptr;
}

void showNotice(const QString& title, const QString& text) {
    static QPointer<QMessageBox> open;
    if (open) {
        open->setText(text);
        return;
    }
    open = new Notice(title, text, messageOwner());
    // Shown once the handler is done and the events waiting are handled: a notice from the first
    // Paint would otherwise go up while the window manager is still placing the map window.
    QMetaObject::invokeMethod(open, &QWidget::show, Qt::QueuedConnection);
}

} // namespace winlayer::detail
