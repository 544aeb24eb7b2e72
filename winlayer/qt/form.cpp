// SPDX-License-Identifier: MIT
#include "winlayer/form.h"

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
    if (auto* window = dynamic_cast<Form::Native*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    auto* area = dynamic_cast<detail::ClientArea*>(object);
    if (area == nullptr || !area->isCanvas())
        return nullptr;
    return new QAccessibleWidget(area, QAccessible::Canvas);
}

} // namespace

namespace detail {

void finishDrawing(bool handlerFailed) {
    const Runtime* current = runtime();
    if (!current)
        return;
    for (Form* form : current->forms)
        form->native().client()->finishDrawing(handlerFailed);
}

void quitEvents(int status) {
    QCoreApplication::exit(status);
}

ClientArea::ClientArea(Form& form, QWidget* parent)
    : QWidget(parent)
    , mForm(form) {
    // Everything shown comes from the kept image, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

ClientArea::~ClientArea() {
    if (mPainter.isActive())
        mPainter.end();
}

void ClientArea::drawPicture(const Picture& picture, int x, int y) {
    if (!mPainter.isActive())
        return;
    mPainter.drawImage(x, y, qt::image(picture));
    mView.noteDrawn();
    if (!mView.inPaint())
        mToShow += QRect(x, y, picture.width(), picture.height()) & mKept.rect();
}

void ClientArea::finishDrawing(bool handlerFailed) {
    switch (mView.finishHandler(handlerFailed)) {
    case KeptView::Show::Nothing:
        break;
    case KeptView::Show::Drawn:
        if (!mToShow.isEmpty())
            update(mToShow);
        break;
    case KeptView::Show::Whole:
        update();
        break;
    }
}

void ClientArea::paintEvent(QPaintEvent* event) {
    // A paint that only shows what handlers already drew needs no Paint event of the form.
    const bool onlyShowing = (event->region() - mToShow).isEmpty();
    mToShow = QRegion();
    if (!onlyShowing) {
        mView.setInPaint(true);
        FormEvents::paint(mForm);
        mView.setInPaint(false);
    }
    QPainter painter(this);
    const QRect kept = event->rect() & mKept.rect();
    painter.drawImage(kept, mKept, kept);
    for (const QRect& beyond : QRegion(event->rect()) - mKept.rect())
        painter.fillRect(beyond, palette().color(QPalette::Window));
}

void ClientArea::resizeKeptImage(QSize oldClient, QSize newClient) {
    QSize needed = newClient.expandedTo(QSize(1, 1));
    if (mDrawnSize.width() > 0)
        needed.setWidth(std::min(needed.width(), mDrawnSize.width()));
    if (mDrawnSize.height() > 0)
        needed.setHeight(std::min(needed.height(), mDrawnSize.height()));
    // The image only grows (up to the drawn size), so resizing back and forth allocates nothing.
    if (needed.width() > mKept.width() || needed.height() > mKept.height()) {
        if (mPainter.isActive())
            mPainter.end();
        QImage kept(needed.expandedTo(mKept.size()), QImage::Format_RGB32);
        kept.fill(palette().color(QPalette::Window));
        if (!mKept.isNull()) {
            QPainter copy(&kept);
            copy.drawImage(0, 0, mKept);
        }
        mKept = std::move(kept);
        // Open for as long as the image lives: setting a painter up costs more than a tile's
        // pixels.
        mPainter.begin(&mKept);
    }
    // What the client area newly takes in starts as background, whatever was drawn there while
    // it lay outside.
    const QRegion fresh = QRegion(QRect(QPoint(0, 0), newClient)) - QRect(QPoint(0, 0), oldClient);
    for (const QRect& rect : fresh& mKept.rect())
        mPainter.fillRect(rect, palette().color(QPalette::Window));
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    resizeKeptImage(event->oldSize(), event->size());
    mToShow = QRegion();
    FormEvents::resize(mForm);
}

void ClientArea::changeEvent(QEvent* event) {
    // New colours (the desktop's scheme changed): what nothing was drawn on takes the new
    // background, and the form draws its view again over it; its pictures keep their colours.
    if (event->type() == QEvent::PaletteChange && mPainter.isActive()) {
        mPainter.fillRect(mKept.rect(), palette().color(QPalette::Window));
        mToShow = QRegion();
        update();
    }
    QWidget::changeEvent(event);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    const PointF position = positionOf(event);
    mLastPointer = position;
    FormEvents::pointerPress(mForm, pointerButtons(event->button()),
                             modifierKeys(event->modifiers()), position.x, position.y);
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second press is a press like any other.
    mousePressEvent(event);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    const PointF position = positionOf(event);
    const int buttons = pointerButtons(event->buttons());
    const int modifiers = modifierKeys(event->modifiers());
    if (buttons != 0 && mLastPointer) {
        for (const PointF& point : pointerPath(*mLastPointer, position))
            FormEvents::pointerMove(mForm, buttons, modifiers, point.x, point.y);
    } else {
        FormEvents::pointerMove(mForm, buttons, modifiers, position.x, position.y);
    }
    mLastPointer = position;
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    const PointF position = positionOf(event);
    mLastPointer = position;
    FormEvents::pointerRelease(mForm, pointerButtons(event->button()),
                               modifierKeys(event->modifiers()), position.x, position.y);
}

} // namespace detail

Form::Native::Native(Form& form, const FormDefinition& definition)
    : mForm(form)
    , mGrid(new QGridLayout(this))
    , mClient(new detail::ClientArea(form, this)) {
    mGrid->setContentsMargins(0, 0, 0, 0);
    mGrid->setSpacing(0);
    mGrid->addWidget(mClient, 0, 0);

    setWindowTitle(QString::fromStdString(definition.caption));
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

void Form::Native::attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    if (horizontal)
        mGrid->addWidget(horizontal, 1, 0);
    if (vertical)
        mGrid->addWidget(vertical, 0, 1);
}

void Form::Native::showSized(Form* owner) {
    const Frame frame = detail::FormEvents::definition(mForm).frame;
    if (!mSized) {
        // The definition gives the client area; the window grows by whatever lies outside it.
        mSized = true;
        if (frame != Frame::FixedToolWindow)
            resize(sizeHint());
    }
    if (owner && !mOwned) {
        mOwned = true;
        detail::makeOwned(*this, owner->native());
    }
    if (frame == Frame::FixedToolWindow) {
        detail::askForNoTaskbarEntry(*this);
        detail::askForMoveOnlyFrame(*this);
    }
    show();
}

void Form::Native::closeEvent(QCloseEvent* event) {
    event->setAccepted(detail::FormEvents::closeRequested(mForm));
}

Form::Form(const FormDefinition& definition)
    : mDefinition(definition)
    , mNative(std::make_unique<Native>(*this, definition)) {
    detail::addForm(*this);
}

Form::~Form() {
    detail::removeForm(*this);
}

void Form::showWindow() {
    mNative->showSized(owner());
}

void Form::closeWindow() {
    mNative->close();
}

bool Form::windowShown() const {
    return mNative->isVisible();
}

double Form::clientWidth() const {
    return mNative->client()->width();
}

double Form::clientHeight() const {
    return mNative->client()->height();
}

void Form::drawOnClient(const Picture& picture, int32_t x, int32_t y) {
    mNative->client()->drawPicture(picture, x, y);
}

} // namespace winlayer
