// SPDX-License-Identifier: MIT
#include "winlayer/form.h"

#include "winlayer/formwindow_p.h"
#include "winlayer/picture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace winlayer {
namespace {

std::vector<Form*>& liveForms() {
    static std::vector<Form*> forms;
    return forms;
}

std::vector<detail::ClientArea*>& clientAreas() {
    static std::vector<detail::ClientArea*> areas;
    return areas;
}

void finishDrawingEverywhere(bool handlerFailed) {
    for (detail::ClientArea* area : clientAreas())
        area->finishDrawing(handlerFailed);
}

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

} // namespace

namespace detail {

ClientArea::ClientArea(Form& form, QWidget* parent)
    : QWidget(parent)
    , mForm(form) {
    // Everything shown comes from the kept image, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    clientAreas().push_back(this);
}

ClientArea::~ClientArea() {
    if (mPainter.isActive())
        mPainter.end();
    auto& areas = clientAreas();
    areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
}

void ClientArea::drawPicture(const Picture& picture, int x, int y) {
    if (!mPainter.isActive())
        return;
    mPainter.drawImage(x, y, picture.image());
    mDrewInHandler = true;
    if (!mInPaint)
        mToShow += QRect(x, y, picture.width(), picture.height()) & mKept.rect();
}

void ClientArea::finishDrawing(bool handlerFailed) {
    const bool drew = mDrewInHandler;
    mDrewInHandler = false;
    if (mInPaint) {
        mIncomplete = handlerFailed;
        return;
    }
    if (handlerFailed && drew)
        mIncomplete = true;
    // Once something new is drawn over an incomplete view (a bad cell painted over, say), the
    // whole view is asked for again.
    if (!handlerFailed && drew && mIncomplete)
        update();
    else if (!mToShow.isEmpty())
        update(mToShow);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    // A paint that only shows what handlers already drew needs no Paint event of the form.
    const bool onlyShowing = (event->region() - mToShow).isEmpty();
    mToShow = QRegion();
    if (!onlyShowing) {
        mInPaint = true;
        runHandler([this] { mForm.onPaint(); });
        mInPaint = false;
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), mKept, event->rect());
}

void ClientArea::resizeKeptImage(QSize size) {
    if (mPainter.isActive())
        mPainter.end();
    QImage kept(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    kept.fill(palette().color(QPalette::Window));
    if (!mKept.isNull()) {
        QPainter copy(&kept);
        copy.drawImage(0, 0, mKept);
    }
    mKept = std::move(kept);
    // Open for as long as the image lives: setting a painter up costs more than a tile's pixels.
    mPainter.begin(&mKept);
}

void ClientArea::resizeEvent(QResizeEvent* /*event*/) {
    resizeKeptImage(size());
    mToShow = QRegion();
    runHandler([this] { mForm.onResize(); });
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    const PointF position{event->position().x(), event->position().y()};
    mLastPointer = position;
    const int button = pointerButtons(event->button());
    const int modifiers = modifierKeys(event->modifiers());
    runHandler([&] { mForm.onPointerPress(button, modifiers, position.x, position.y); });
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second press is a press like any other.
    mousePressEvent(event);
}

void ClientArea::deliverMove(int buttons, int modifiers, PointF position) {
    runHandler([&] { mForm.onPointerMove(buttons, modifiers, position.x, position.y); });
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    const PointF position{event->position().x(), event->position().y()};
    const int buttons = pointerButtons(event->buttons());
    const int modifiers = modifierKeys(event->modifiers());
    if (buttons != 0 && mLastPointer) {
        for (const PointF& point : pointerPath(*mLastPointer, position))
            deliverMove(buttons, modifiers, point);
    } else {
        deliverMove(buttons, modifiers, position);
    }
    mLastPointer = position;
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    const PointF position{event->position().x(), event->position().y()};
    mLastPointer = position;
    const int button = pointerButtons(event->button());
    const int modifiers = modifierKeys(event->modifiers());
    runHandler([&] { mForm.onPointerRelease(button, modifiers, position.x, position.y); });
}

FormWindow::FormWindow(Form& form, QWidget* parent)
    : QWidget(parent)
    , mForm(form)
    , mGrid(new QGridLayout(this))
    , mClient(new ClientArea(form, this)) {
    mGrid->setContentsMargins(0, 0, 0, 0);
    mGrid->setSpacing(0);
    mGrid->addWidget(mClient, 0, 0);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    bool accept = true;
    mForm.closeRequested(accept);
    event->setAccepted(accept);
}

} // namespace detail

Form::Form(const FormDefinition& definition)
    : mDefinition(definition)
    , mWindow(std::make_unique<detail::FormWindow>(*this))
    , mClient(mWindow->client()) {
    static const bool hooked = [] {
        detail::setAfterHandlerHook(finishDrawingEverywhere);
        return true;
    }();
    (void)hooked;

    mWindow->setWindowTitle(QString::fromStdString(definition.caption));
    const QSize client(definition.clientWidth, definition.clientHeight);
    if (definition.frame == Frame::FixedToolWindow) {
        mWindow->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        mWindow->setFixedSize(client);
    }
    mClient->setInitialSize(client);
    mClient->resize(client);
    mWindow->resize(client);
    liveForms().push_back(this);
}

Form::~Form() {
    auto& forms = liveForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

std::optional<std::string> Form::load() {
    if (mLoadStarted)
        return std::nullopt;
    mLoadStarted = true;
    mLoaded = true;
    return callHandler([this] { onLoad(); });
}

void Form::show() {
    if (!mLoadStarted) {
        if (const auto failure = load())
            reportError(Severity::Notice, *failure);
    }
    if (!mSized) {
        // The definition gives the client area; the window grows by whatever lies outside it.
        mSized = true;
        if (mDefinition.frame != Frame::FixedToolWindow)
            mWindow->resize(mWindow->sizeHint());
    }
    mWindow->show();
}

void Form::unload() {
    mUnloading = true;
    mWindow->close();
    mUnloading = false;
}

void Form::closeRequested(bool& accept) {
    if (!mLoaded) {
        accept = true;
        return;
    }
    if (mDefinition.userClose == UserClose::Ignored && !mUnloading) {
        accept = false;
        return;
    }
    runHandler([this] { onUnload(); });
    finishUnload();
    accept = true;
}

void Form::finishUnload() {
    mLoaded = false;
    const auto& forms = liveForms();
    const bool anyLoaded =
        std::any_of(forms.begin(), forms.end(), [](const Form* form) { return form->isLoaded(); });
    if (!anyLoaded)
        QCoreApplication::exit(0);
}

double Form::clientWidth() const {
    return mClient->width();
}

double Form::clientHeight() const {
    return mClient->height();
}

void Form::drawPicture(const Picture& picture, int32_t x, int32_t y) {
    if (mDrawObserver)
        mDrawObserver(picture, x, y);
    mClient->drawPicture(picture, x, y);
}

void Form::setDrawObserver(DrawObserver observer) {
    mDrawObserver = std::move(observer);
}

QWidget* Form::window() const {
    return mWindow.get();
}

QWidget* Form::clientWidget() const {
    return mClient;
}

void Form::attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    if (horizontal)
        mWindow->grid()->addWidget(horizontal, 1, 0);
    if (vertical)
        mWindow->grid()->addWidget(vertical, 0, 1);
}

} // namespace winlayer
