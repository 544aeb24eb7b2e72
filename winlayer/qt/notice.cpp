// SPDX-License-Identifier: MIT
#include "winlayer/qt/desktop_p.h"

#include "winlayer/qt/native_p.h"

#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace winlayer::detail {
namespace {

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

// Shows the notice once its owner is on the screen: a window manager places a window before it
// maps it, and only then is there a place to centre the notice over. A notice from the first
// Resize or Paint would otherwise be centred over where the map window was asked to be, and on a
// busy machine the window manager may take longer than one turn of the event loop.
class ShowWhenOwnerExposed final : public QObject {
public:
    ShowWhenOwnerExposed(QWidget& notice, QWindow& owner)
        : QObject(&notice)
        , mNotice(notice) {
        owner.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(&mNotice, &QWidget::show, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& mNotice;
};

} // namespace

QWidget* messageOwner() {
    Form* main = Form::mainWindow();
    QWidget* window = main ? qt::window(*main) : nullptr;
    return window && window->isVisible() && !window->isMinimized() ? window : nullptr;
}

void showNotice(const QString& title, const QString& text) {
    static QPointer<QMessageBox> open;
    if (open) {
        open->setText(text);
        return;
    }
    QWidget* owner = messageOwner();
    open = new Notice(title, text, owner);
    QWindow* ownerWindow = owner ? owner->windowHandle() : nullptr;
    if (ownerWindow && !ownerWindow->isExposed()) {
        new ShowWhenOwnerExposed(*open, *ownerWindow);
        return;
    }
    // Shown once the handler is done and the events waiting are handled.
    QMetaObject::invokeMethod(open, &QWidget::show, Qt::QueuedConnection);
}

} // namespace winlayer::detail
