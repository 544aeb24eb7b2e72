// SPDX-License-Identifier: MIT
#include "support/driver.h"

#include "plinket/qt/plinket_p.h"
#include "winlayer/qt/native_p.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <utility>

namespace driver {
namespace {

// Sends QTest's mouse and key events to the widgets behind forms and buttons, and reads back what
// they draw as images without alpha. Most actions end with settle(), so the caller sees their
// effects; press, move, release, repaint, update and showKept do not, and leave queued work to a
// later settle(). The pointer's last target is kept between calls, and DarkColours changes the
// palette of the whole application while it lives.
Image imageOf(const QImage& shown) {
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    Image image{rgb.width(), rgb.height(), {}};
    for (int row = 0; row < rgb.height(); ++row)
        for (int column = 0; column < rgb.width(); ++column)
            image.pixels.push_back(rgb.pixel(column, row) & 0xffffff);
    return image;
}

// Searches all the window's descendants and finds hidden bars too, so a caller that cares must
// check for that; null if no bar has this orientation.
QScrollBar* barOf(const winlayer::Form& form, bool horizontal) {
    for (QScrollBar* bar : winlayer::qt::window(form)->findChildren<QScrollBar*>())
        if ((bar->orientation() == Qt::Horizontal) == horizontal)
            return bar;
    return nullptr;
}

// The client area to send pointer input to. Qt drops a move to where the pointer already is, and
// a fresh window of a later test may lie where the last one did: the pointer first comes to a
// new window from far off, as it does from another window.
QWidget* pointerTarget(winlayer::Form& form) {
    // A QPointer turns null when its widget is destroyed, so a new client area is told apart even
    // if it is allocated at the old one's address.
    static QPointer<QWidget> last;
    QWidget* client = winlayer::qt::clientArea(form);
    if (last != client) {
        last = client;
        QTest::mouseMove(client, QPoint(-10000, -10000));
    }
    return client;
}

} // namespace

struct Later::Timer {
    QTimer timer;
};

Later::Later(std::function<void()> action)
    : mTimer(std::make_unique<Timer>()) {
    mTimer->timer.setSingleShot(true);
    // The connection belongs to the timer alone, so it ends with it and the action cannot run
    // afterwards.
    QObject::connect(&mTimer->timer, &QTimer::timeout, std::move(action));
    mTimer->timer.start(0);
}

// Destroying the timer stops it. The destructor is defined here because unique_ptr needs the
// complete Timer to delete it.
Later::~Later() = default;

void settle() {
    // Handling one event may queue others, which the next round picks up; the fixed number of
    // rounds keeps an event that queues itself again from holding the test forever.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

Qt::MouseButton qtButton(Button button) {
    return button == Button::Left    ? Qt::LeftButton
           : button == Button::Right ? Qt::RightButton
                                     : Qt::MiddleButton;
}

void press(winlayer::Form& form, int x, int y, Button button) {
    QTest::mousePress(pointerTarget(form), qtButton(button), {}, QPoint(x, y));
}

void move(winlayer::Form& form, int x, int y, bool /*buttonHeld*/) {
    QWidget* client = pointerTarget(form);
    // QTest keeps the buttons pressed by mousePress down for the move, and sends such a move to
    // the widget; with none down it moves the cursor, which Qt does not report where the cursor
    // already is. A drag's moves leave the cursor where it was: a move back there after the
    // release is a move all the same, so the cursor first goes a pixel aside.
    if (QTestPrivate::qtestMouseButtons == Qt::NoButton &&
        QCursor::pos() == client->mapToGlobal(QPoint(x, y)))
        QTest::mouseMove(client, QPoint(x + 1, y + 1));
    QTest::mouseMove(client, QPoint(x, y));
}

void release(winlayer::Form& form, int x, int y, Button button) {
    QTest::mouseRelease(pointerTarget(form), qtButton(button), {}, QPoint(x, y));
}

// Needs at least one point, as front() and back() are read unchecked. The pointer comes to the
// first point before the press, so that the drag starts where it already is. The events are
// addressed to the client area itself, so there is no check for other windows covering it and the
// result is true.
bool quickDrag(winlayer::Form& form, const std::vector<std::pair<int, int>>& points) {
    QWidget* client = pointerTarget(form);
    QTest::mouseMove(client, QPoint(points.front().first, points.front().second));
    QTest::mousePress(client, Qt::LeftButton, {},
                      QPoint(points.front().first, points.front().second));
    for (const auto& [x, y] : points)
        QTest::mouseMove(client, QPoint(x, y));
    QTest::mouseRelease(client, Qt::LeftButton, {},
                        QPoint(points.back().first, points.back().second));
    settle();
    return true;
}

void wheel(winlayer::Form& form, Wheel kind, int notches) {
    QWidget* client = winlayer::qt::clientArea(form);
    const QPointF at(client->width() / 2, client->height() / 2);
    // Qt gives a sideways turn as a horizontal angle, positive to the left.
    const QPoint angle =
        kind == Wheel::Sideways ? QPoint(120 * notches, 0) : QPoint(0, 120 * notches);
    // A notch is 120 units, so two notches towards the bottom give a vertical angle of -240.
    // Shifted keeps the vertical angle and only adds the modifier: turning it into sideways
    // scrolling is left to the receiver.
    QWheelEvent event(at, client->mapToGlobal(at), {}, angle, Qt::NoButton,
                      kind == Wheel::Shifted ? Qt::ShiftModifier : Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(client, &event);
    settle();
}

void resizeClient(winlayer::Form& form, int width, int height, bool settleAfter) {
    QWidget* window = winlayer::qt::window(form);
    // What the window holds besides the client area, such as the scroll bars, is added to the size
    // asked for. With 17 pixels more each way, a client of 200 by 100 needs a window of 217 by
    // 117.
    const QSize outside = window->size() - winlayer::qt::clientArea(form)->size();
    window->resize(QSize(width, height) + outside);
    if (settleAfter)
        settle();
}

void scrollLines(winlayer::Form& form, bool horizontal, int count) {
    QScrollBar* bar = barOf(form, horizontal);
    if (!bar)
        return;
    // The arrows are squares at the bar's two ends.
    const int half = (horizontal ? bar->height() : bar->width()) / 2;
    // For a horizontal bar 200 long and 16 thick, half is 8, so the clicks land at 8 for back or
    // 192 for forward, the middles of the two arrows.
    const int end = (horizontal ? bar->width() : bar->height()) - half;
    const int along = count > 0 ? end : half;
    const QPoint arrow = horizontal ? QPoint(along, half) : QPoint(half, along);
    for (int step = 0; step < std::abs(count); ++step)
        QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
    settle();
}

void scrollPages(winlayer::Form& form, bool horizontal, int count) {
    QScrollBar* bar = barOf(form, horizontal);
    if (!bar || !bar->isEnabled())
        return;
    // What a click in the trough does (QScrollBar's press handler), without the style's choice of
    // whether such a click jumps to the pointer instead.
    for (int step = 0; step < std::abs(count); ++step)
        bar->triggerAction(count > 0 ? QAbstractSlider::SliderPageStepAdd
                                     : QAbstractSlider::SliderPageStepSub);
    settle();
}

void scrollTo(winlayer::Form& form, bool horizontal, int position) {
    // QScrollBar keeps the value within its range, and reports a change only if the value differs
    // from the present one.
    if (QScrollBar* bar = barOf(form, horizontal))
        bar->setValue(position);
    settle();
}

Bar scrollBar(const winlayer::Form& form, bool horizontal) {
    const QScrollBar* bar = barOf(form, horizontal);
    if (!bar || bar->isHidden())
        return {};
    return {true, bar->maximum(), bar->value(), bar->isEnabled(), bar->pageStep()};
}

void requestClose(winlayer::Form& form) {
    // The window gets a close event that it may refuse, so it can still be open afterwards;
    // isShown() tells.
    winlayer::qt::window(form)->close();
    settle();
}

void repaint(winlayer::Form& form) {
    // Paints before it returns, while update() below only queues a paint, and several such
    // requests may be merged into one.
    winlayer::qt::clientArea(form)->repaint();
}

void update(winlayer::Form& form) {
    winlayer::qt::clientArea(form)->update();
}

void showFramebuffer(winlayer::Form& form) {
    // The whole kept part, shown as what the pointer's handlers drew is: at once, and with no
    // Paint.
    winlayer::detail::ClientArea& client = *winlayer::qt::formWindow(form).client();
    winlayer::detail::Framebuffer& image = client.framebuffer().image();
    client.showingAfter([&] {
        image.addToShow({0, 0, image.width(), image.height()});
        client.finishDrawing(false);
    });
}

namespace {
// The window must have been shown before: windowHandle() is null until the widget has a native
// window.
void activateWindow(QWidget& window) {
    // As the window manager does at a click; QWidget::activateWindow would raise it too.
    window.windowHandle()->requestActivate();
    settle();
}
} // namespace

void activate(winlayer::Form& form) {
    activateWindow(*winlayer::qt::window(form));
}

void place(winlayer::Form& form, int x, int y) {
    winlayer::qt::window(form)->move(x, y);
    settle();
}

void parkPointer() {
    // Qt's test events carry their own positions; the offscreen platform's pointer makes none up.
}

// A window of the map window's kind: the drawn area with a scroll bar right of it and one below.
struct BlitWindow::Platform {
    struct Canvas final : QWidget {
        explicit Canvas(QImage& source)
            : image(source) {
            // Keeps Qt from filling the background before paintEvent, which covers its whole area
            // itself.
            setAttribute(Qt::WA_OpaquePaintEvent);
        }
        void paintEvent(QPaintEvent* event) override {
            // The same rectangle serves as target and source, so the image is drawn unscaled from
            // its top-left corner and whatever exceeds the canvas is left out.
            QPainter(this).drawImage(event->rect(), image, event->rect());
        }
        // A reference, not a copy: what is written through pixels() is drawn at the next repaint.
        QImage& image;
    };

    Platform(int width, int height, int imageWidth, int imageHeight)
        : image(imageWidth, imageHeight, QImage::Format_RGB32) {
        image.fill(0x336699);
        // The layout belongs to the window, and widgets added to it become the window's children,
        // so all of them are deleted with it.
        auto* layout = new QGridLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        canvas = new Canvas(image);
        canvas->setFixedSize(width, height);
        layout->addWidget(canvas, 0, 0);
        layout->addWidget(new QScrollBar(Qt::Vertical), 0, 1);
        layout->addWidget(new QScrollBar(Qt::Horizontal), 1, 0);
        window.show();
    }

    // Declared before the window so that it is destroyed after it: the canvas refers to this
    // image.
    QImage image;
    QWidget window;
    Canvas* canvas = nullptr;
};

BlitWindow::BlitWindow(int width, int height, int imageWidth, int imageHeight)
    : mPlatform(std::make_unique<Platform>(width, height, imageWidth, imageHeight)) {
    settle();
}
BlitWindow::~BlitWindow() = default;
void BlitWindow::show() {
    // repaint() draws before it returns; update() would leave the drawing to the event loop.
    mPlatform->canvas->repaint();
}
void BlitWindow::activate() {
    activateWindow(mPlatform->window);
}
uint32_t* BlitWindow::pixels() {
    return reinterpret_cast<uint32_t*>(mPlatform->image.bits());
}
int BlitWindow::stride() const {
    // Format_RGB32 takes four bytes a pixel, so 1200 bytes a line make a stride of 300.
    return int(mPlatform->image.bytesPerLine() / 4);
}

void activate(Plinket& button) {
    QAbstractButton* widget = buttonWidget(button);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

void pressAndRelease(Plinket& button, bool offTheButton) {
    QAbstractButton* widget = buttonWidget(button);
    const QPoint middle = widget->rect().center();
    const QPoint end = offTheButton ? QPoint(middle.x(), widget->height() + 3) : middle;
    QTest::mousePress(widget, Qt::LeftButton, {}, middle);
    QTest::mouseMove(widget, end);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, end);
    settle();
}

void pressSpace(Plinket& button) {
    QAbstractButton* widget = buttonWidget(button);
    widget->setFocus();
    // The key goes straight to the button, so this does not depend on its window being active,
    // unlike pressKey().
    QTest::keyClick(widget, Qt::Key_Space);
    settle();
}

void focus(Plinket& button) {
    QAbstractButton* widget = buttonWidget(button);
    // A widget has the keyboard focus only in the active window, so the window is activated along
    // with setFocus().
    widget->activateWindow();
    widget->setFocus(Qt::MouseFocusReason);
    settle();
}

void pressKey(Key key) {
    // In the order of Key; Shift+Tab as the X11 and Wayland platforms give it.
    static constexpr std::pair<Qt::Key, Qt::KeyboardModifier> kKeys[] = {
        {Qt::Key_Tab, Qt::NoModifier},    {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Left, Qt::NoModifier},   {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_Up, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier},
    };
    if (QWidget* focused = QApplication::focusWidget()) {
        const auto [code, modifier] = kKeys[static_cast<std::size_t>(key)];
        QTest::keyClick(focused, code, modifier);
    }
    settle();
}

bool hasFocus(const Plinket& button) {
    return buttonWidget(button)->hasFocus();
}

void hover(Plinket& button) {
    QAbstractButton* widget = buttonWidget(button);
    // Sent to the window rather than the button, so that Qt itself finds the widget under the
    // pointer and tells the one it left. The position is therefore mapped to the window's
    // coordinates.
    QTest::mouseMove(widget->window()->windowHandle(),
                     widget->mapTo(widget->window(), widget->rect().center()));
    settle();
}

Image look(const Plinket& button) {
    settle();
    return imageOf(buttonWidget(button)->grab().toImage());
}

std::string toolTip(const Plinket& button) {
    return buttonWidget(button)->toolTip().toStdString();
}

bool isShown(const winlayer::Form& form) {
    return winlayer::qt::window(form)->isVisible();
}

std::vector<uint32_t> clientPixels(const winlayer::Form& form, int x, int y, int width,
                                   int height) {
    settle();
    // The whole client area is drawn and then cropped, so positions outside it come back as
    // 0xff000000.
    return imageOf(winlayer::qt::clientArea(form)->grab().toImage())
        .crop(x, y, width, height)
        .pixels;
}

Image shownClient(const winlayer::Form& form) {
    settle();
    return imageOf(winlayer::qt::clientArea(form)->grab().toImage());
}

Image screenClient(const winlayer::Form& form) {
    settle();
    QWidget* client = winlayer::qt::clientArea(form);
    QWidget* window = client->window();
    const QPoint at = client->mapTo(window, QPoint(0, 0));
    return imageOf(
        window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), client->width(), client->height())
            .toImage());
}

Image shownBar(const winlayer::Form& form, bool horizontal) {
    settle();
    QScrollBar* bar = barOf(form, horizontal);
    return bar ? imageOf(bar->grab().toImage()) : Image{};
}

bool barsFollowColours() {
    return true;
}

struct DarkColours::Saved {
    QPalette palette;
};

// The palette is saved in the initializer, before the body replaces it. Objects that overlap must
// go in reverse order, as each restores the palette it found.
DarkColours::DarkColours()
    : mSaved(std::make_unique<Saved>(Saved{QApplication::palette()})) {
    // The other roles are made from the button and window colours, as a style's dark scheme is.
    QPalette dark(QColor::fromRgb(kFace), QColor::fromRgb(kFace));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor::fromRgb(kText));
    QApplication::setPalette(dark);
    settle();
}

DarkColours::~DarkColours() {
    QApplication::setPalette(mSaved->palette);
    settle();
}

uint32_t background(const winlayer::Form& form) {
    return winlayer::qt::clientArea(form)->palette().color(QPalette::Window).rgb() & 0xffffff;
}

} // namespace driver
