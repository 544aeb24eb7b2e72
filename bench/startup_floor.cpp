// SPDX-License-Identifier: MIT
// The floor of the editor's shape in plain Qt Widgets, for bench/startup.sh: what any program
// of this shape pays before doing any work of its own. A 435 x 389 main window "Form1" with
// both scroll bars and its client drawn from an image; a 137 x 285 tool window "Form2" beside
// it with nine picture buttons (57 x 49, a 39 x 39 picture each) and two labels, placed as the
// palette's (no window manager: both come up at the screen's corner, as the editor's do). With
// --bare: one window with one label. The pictures are made in memory: decoding the editor's is the
// editor's own work.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

#include <cstring>

namespace {

class Client : public QWidget {
public:
    explicit Client(QWidget* parent)
        : QWidget(parent)
        , mImage(435, 389, QImage::Format_RGB32) {
        mImage.fill(QColor(0, 128, 0));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, mImage); }

private:
    QImage mImage;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        // The bare one-window program, for information: one window and one label.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Form1"));
        window.resize(435, 389);
        QLabel label(QStringLiteral("Selected Tile Index"), &window);
        label.move(8, 8);
        window.show();
        return QApplication::exec();
    }
    QWidget main;
    main.setWindowTitle(QStringLiteral("Form1"));
    const int bar = main.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    main.resize(435 + bar, 389 + bar);
    Client client(&main);
    client.setGeometry(0, 0, 435, 389);
    QScrollBar horizontal(Qt::Horizontal, &main);
    horizontal.setGeometry(0, 389, 435, bar);
    horizontal.setRange(0, 819 - 435);
    QScrollBar vertical(Qt::Vertical, &main);
    vertical.setGeometry(435, 0, bar, 389);
    vertical.setRange(0, 819 - 389);

    QWidget palette(&main, Qt::Tool);
    palette.setWindowTitle(QStringLiteral("Form2"));
    palette.resize(137, 285);
    for (int tile = 0; tile < 9; ++tile) {
        const int column = tile < 4 ? 0 : 1;
        const int row = tile < 4 ? tile : tile - 4;
        auto* button = new QToolButton(&palette);
        button->setGeometry(8 + 64 * column, 8 + 56 * row, 57, 49);
        QPixmap picture(39, 39);
        picture.fill(QColor::fromHsv(tile * 40, 200, 200));
        button->setIcon(picture);
        button->setIconSize(picture.size());
        button->setAutoRaise(true);
    }
    QLabel caption(QStringLiteral("Selected Tile Index"), &palette);
    caption.setGeometry(8, 232, 57, 25);
    caption.setWordWrap(true);
    QLabel index(QStringLiteral("0"), &palette);
    index.setGeometry(24, 264, 41, 17);

    main.show();
    palette.show();
    return QApplication::exec();
}
