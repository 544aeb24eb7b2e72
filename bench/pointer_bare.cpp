// SPDX-License-Identifier: MIT
// The bare program for bench/pointer.sh: a window "Form1" of the map window's kind (a 435 x 389
// drawn area with a scroll bar right of it and one below) whose drawn area, while the button is
// held, fills the 39 x 39 cell under the pointer and repaints it at once (`repaint`, not
// `update`), the least a Qt program does between a pointer move and that cell's pixels. With
// --palette, also a 137 x 285 tool window "Form2", as the editor shows its palette.
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <string>

namespace {

class Cells : public QWidget {
public:
    Cells()
        : mImage(435, 389, QImage::Format_RGB32) {
        mImage.fill(QColor(0, 128, 0));
        setFixedSize(435, 389);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).drawImage(event->rect(), mImage, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override { paintAt(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton)
            paintAt(event->position().toPoint());
    }

private:
    void paintAt(QPoint at) {
        const QRect cell(at.x() / 39 * 39, at.y() / 39 * 39, 39, 39);
        if (cell.topLeft() == mLast)
            return;
        mLast = cell.topLeft();
        QPainter(&mImage).fillRect(cell, Qt::black);
        repaint(cell);
    }

    QImage mImage;
    QPoint mLast{-1, -1};
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    auto* layout = new QGridLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Cells, 0, 0);
    layout->addWidget(new QScrollBar(Qt::Vertical), 0, 1);
    layout->addWidget(new QScrollBar(Qt::Horizontal), 1, 0);
    window.show();
    QWidget palette;
    if (argc > 1 && std::string(argv[1]) == "--palette") {
        palette.setWindowFlag(Qt::Tool);
        palette.setWindowTitle(QStringLiteral("Form2"));
        palette.resize(137, 285);
        palette.show();
    }
    return QApplication::exec();
}
