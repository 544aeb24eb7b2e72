// SPDX-License-Identifier: MIT
#include "winlayer/form.h"

#include "winlayer/backend.h"
#include "winlayer/qt/desktop_p.h"
#include "winlayer/qt/native_p.h"
#include "winlayer/runtime_p.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace winlayer {
namespace {

int pointerButtons(Qt::MouseButtons buttons) {
    int result = 0;
    if (buttons & Qt::LeftButton)
        result |= LeftButton;
    if (buttons & Qt::RightButton)
        result |= RightButton;
    if (buttons & Qt::MiddleButton)
        result |= MiddleButton;
    if (buttons & ~(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        result |= OtherButton;
    return result;
}

int modifierKeys(Qt::KeyboardModifiers modifiers) {
    int result = 0;
    if (modifiers & Qt::ShiftModifier)
        result |= ShiftKey;
    if (modifiers & Qt::ControlModifier)
        result |= ControlKey;
    if (modifiers & Qt::AltModifier)
        result |= AltKey;
    return result;
}

PointF positionOf(const QMouseEvent* event) {
    return {event->position().x(), event->position().y()};
}

// To assistive technology a form is a window, and its drawn client area a canvas, where Qt would
// see two bare containers.
QAccessibleInterface* formInterface(const QString& /*className*/, QObject* object) {
    if (auto* window = dynamic_cast<qt::FormWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    auto* area = dynamic_cast<detail::ClientArea*>(object);
    if (area == nullptr || !area->isCanvas())
        return nullptr;
    return new QAccessibleWidget(area, QAccessible::Canvas);
}

} // namespace

namespace detail {

void quitEvents(int status) {
    QCoreApplication::exit(status);
}

ClientArea::ClientArea(Form& form, QWidget* parent)
    : QWidget(parent)
    , mForm(form)
    , mView(palette().color(QPalette::Window).rgb()) {
    // Everything shown comes from the framebuffer, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

ClientArea::~ClientArea() = default;

void ClientArea::drawPicture(const Picture& picture, int x, int y) {
    mView.draw(picture, x, y);
}

void ClientArea::finishDrawing(bool handlerFailed) {
    switch (mView.finishHandler(handlerFailed)) {
    case FramebufferView::Show::Nothing:
        break;
    case FramebufferView::Show::Drawn:
        for (const PixelRect& pixels : mView.image().toShow()) {
            const QRect rect(QPoint(pixels.left, pixels.top),
                             QPoint(pixels.right - 1, pixels.bottom - 1));
            // Enough for the cells a drag paints between two paints; past them Qt may be asked
            // again for a cell already asked for.
            const qsizetype scanned = std::min(mAskedOfQt.size(), kAskedScanned);
            if (std::any_of(mAskedOfQt.begin(), mAskedOfQt.begin() + scanned,
                            [&rect](const QRect& asked) { return asked.contains(rect); }))
                continue;
            mAskedOfQt.push_back(rect);
            if (!mShowingAfterHandlers)
                update(rect);
        }
        mView.image().clearToShow();
        break;
    case FramebufferView::Show::Whole:
        mView.image().clearToShow();
        update();
        break;
    }
}

QRegion ClientArea::toShow() const {
    QRegion region;
    for (const QRect& rect : mAskedOfQt)
        region += rect;
    return region;
}

bool ClientArea::onlyShows(const QRect& bounds, const QRegion& asked) const {
    if (bounds.isEmpty())
        return true;
    // What is asked lies inside its bounding rectangle: one shown rectangle holding that, as
    // with a show of what handlers drew, needs no region built.
    if (std::any_of(mAskedOfQt.begin(), mAskedOfQt.end(),
                    [&bounds](const QRect& shown) { return shown.contains(bounds); }))
        return true;
    return !mAskedOfQt.isEmpty() && (asked - toShow()).isEmpty();
}

const QImage& ClientArea::framebufferImage() {
    const Framebuffer& kept = mView.image();
    const auto* pixels = reinterpret_cast<const uchar*>(kept.pixels());
    if (mFramebufferImage.constBits() != pixels || mFramebufferImage.width() != kept.stride() ||
        mFramebufferImage.height() != kept.capacityHeight())
        mFramebufferImage = QImage(pixels, kept.stride(), kept.capacityHeight(),
                                   qsizetype(kept.stride()) * 4, QImage::Format_RGB32);
    return mFramebufferImage;
}

void ClientArea::paintEvent(QPaintEvent* event) {
    // A paint that only shows what handlers already drew needs no Paint event of the form.
    const QRect asked = event->rect();
    const bool onlyShowing = onlyShows(asked, event->region());
    mAskedOfQt.clear();
    if (!onlyShowing) {
        mView.setInPaint(true);
        FormEvents::paint(mForm);
        mView.setInPaint(false);
    }
    QPainter painter(this);
    const QRect keptPart(0, 0, mView.image().width(), mView.image().height());
    if (keptPart.contains(asked)) {
        painter.drawImage(asked, framebufferImage(), asked);
        return;
    }
    const QRect kept = asked & keptPart;
    if (!kept.isEmpty())
        painter.drawImage(kept, framebufferImage(), kept);
    for (const QRect& beyond : QRegion(asked) - keptPart)
        painter.fillRect(beyond, palette().color(QPalette::Window));
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    mView.image().resizeClient(event->size().width(), event->size().height());
    mAskedOfQt.clear();
    FormEvents::resize(mForm);
}

void ClientArea::changeEvent(QEvent* event) {
    // New colours (the desktop's scheme changed): what nothing was drawn on takes the new
    // background, and the form draws its view again over it; its pictures keep their colours.
    if (event->type() == QEvent::PaletteChange) {
        mView.image().setBackground(palette().color(QPalette::Window).rgb());
        mAskedOfQt.clear();
        update();
    }
    QWidget::changeEvent(event);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    showingAfter([&] {
        FormEvents::pointerPressedAt(mForm, pointerButtons(event->button()),
                                     modifierKeys(event->modifiers()), positionOf(event));
    });
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second press is a press like any other.
    mousePressEvent(event);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    showingAfter([&] {
        FormEvents::pointerMovedTo(mForm, pointerButtons(event->buttons()),
                                   modifierKeys(event->modifiers()), positionOf(event));
    });
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    FormEvents::pointerReleasedAt(mForm, pointerButtons(event->button()),
                                  modifierKeys(event->modifiers()), positionOf(event));
}

} // namespace detail

namespace qt {

FormWindow::FormWindow(Form& form, const FormDefinition& definition)
    : mForm(form)
    , mGrid(new QGridLayout(this))
    , mClient(new detail::ClientArea(form, this)) {
    mGrid->setContentsMargins(0, 0, 0, 0);
    mGrid->setSpacing(0);
    mGrid->addWidget(mClient, 0, 0);

    setWindowTitle(QString::fromStdString(definition.caption));
    // Tips show whichever window is active, as the system's do on Windows (TTS_ALWAYSTIP): after
    // painting the map window is, and Qt would show the palette's tips only in the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    const QSize client(definition.clientWidth, definition.clientHeight);
    if (definition.frame == Frame::FixedToolWindow) {
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setFixedSize(client);
    }
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(formInterface);
    mClient->setCanvas(definition.clientRole == ClientRole::Canvas);
    mClient->setAccessibleName(QString::fromStdString(definition.clientName));
    mClient->setAccessibleDescription(QString::fromStdString(definition.clientDescription));
    mClient->setInitialSize(client);
    mClient->setDrawnSize(QSize(definition.drawnWidth, definition.drawnHeight));
    mClient->resize(client);
    resize(client);
}

void FormWindow::attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    if (horizontal)
        mGrid->addWidget(horizontal, 1, 0);
    if (vertical)
        mGrid->addWidget(vertical, 0, 1);
}

void FormWindow::showWindow(const Form* owner) {
    const Frame frame = detail::FormEvents::definition(mForm).frame;
    if (!mSized) {
        // The definition gives the client area; the window grows by whatever lies outside it.
        mSized = true;
        if (frame != Frame::FixedToolWindow)
            resize(sizeHint());
    }
    if (owner && !mOwned) {
        mOwned = true;
        detail::makeOwned(*this, formWindow(*owner));
    }
    if (frame == Frame::FixedToolWindow) {
        detail::askForNoTaskbarEntry(*this);
        detail::askForMoveOnlyFrame(*this);
    }
    show();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->setAccepted(detail::FormEvents::closeRequested(mForm));
}

} // namespace qt
} // namespace winlayer
