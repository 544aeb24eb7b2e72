// SPDX-License-Identifier: MIT
// A bare Qt scroller for bench/scroll_latency.py: two QScrollBars beside a widget that draws an
// 819 x 819 picture at their offsets, in a window of the map window's client size. The same
// ranges and step as the map window, so that its arrows and its box move the view as far.
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kSide = 819;
constexpr int kExtent = 780;
constexpr int kStep = 39;

// A picture that changes along both axes, so that any scroll changes what a column shows.
QImage makePicture() {
    QImage picture(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture.setPixel(
                x, y,
                qRgb(x * 255 / kSide, y * 255 / kSide, (x / kStep + 2 * (y / kStep)) % 9 * 28));
    return picture;
}

class View final : public QWidget {
public:
    View(QScrollBar* horizontal, QScrollBar* vertical)
        : mPicture(makePicture())
        , mHorizontal(horizontal)
        , mVertical(vertical) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (QScrollBar* bar : {horizontal, vertical}) {
            bar->setSingleStep(kStep);
            bar->setFocusPolicy(Qt::NoFocus);
            connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawImage(QPoint(-mHorizontal->value(), -mVertical->value()), mPicture);
    }
    void resizeEvent(QResizeEvent*) override {
        mHorizontal->setRange(0, std::max(0, kExtent - width()));
        mHorizontal->setPageStep(width());
        mVertical->setRange(0, std::max(0, kExtent - height()));
        mVertical->setPageStep(height());
    }

private:
    QImage mPicture;
    QScrollBar* mHorizontal;
    QScrollBar* mVertical;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare scroller"));
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* horizontal = new QScrollBar(Qt::Horizontal);
    auto* vertical = new QScrollBar(Qt::Vertical);
    auto* view = new View(horizontal, vertical);
    view->setMinimumSize(1, 1);
    grid->addWidget(view, 0, 0);
    grid->addWidget(horizontal, 1, 0);
    grid->addWidget(vertical, 0, 1);
    window.resize(435 + vertical->sizeHint().width(), 389 + horizontal->sizeHint().height());
    window.show();
    return QApplication::exec();
}
