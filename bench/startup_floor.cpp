// SPDX-License-Identifier: MIT
// The floor of the editor's shape in plain Qt Widgets, for bench/startup.sh: what any program
// of this shape pays before doing any work of its own. A 435 x 389 main window "Form1" with
// both scroll bars and its client drawn cell by cell from nine 39 x 39 pictures into an image
// it keeps, as the editor keeps its map client's (the same size, growing with the client up to
// the 819 x 819 map and never shrinking); a 137 x 285 tool window "Form2" beside it with nine
// picture buttons (57 x 49, those pictures) and two labels, placed as the palette's (no window
// manager: both come up at the screen's corner, as the editor's do). Scaled by the editor's rule.
// With --bare: one window with one label. The pictures are made in memory: decoding the
// editor's is the editor's own work.
#include "winlayer/scale_p.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kCell = 39;
constexpr int kMapSide = 21 * kCell;

using Pictures = std::array<QImage, 9>;

Pictures makePictures() {
    Pictures pictures;
    for (std::size_t tile = 0; tile < pictures.size(); ++tile) {
        pictures[tile] = QImage(kCell, kCell, QImage::Format_RGB32);
        pictures[tile].fill(QColor::fromHsv(int(tile) * 40, 200, 200));
    }
    return pictures;
}

// The map client: what it draws is kept in an image as large as the client has been, up to the
// map, and shown from it.
class Client : public QWidget {
public:
    Client(QWidget* parent, const Pictures& pictures)
        : QWidget(parent)
        , mPictures(pictures) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int width = std::min(event->size().width(), kMapSide);
        const int height = std::min(event->size().height(), kMapSide);
        if (width <= mImage.width() && height <= mImage.height())
            return;
        QImage grown(std::max(width, mImage.width()), std::max(height, mImage.height()),
                     QImage::Format_RGB32);
        grown.fill(palette().color(QPalette::Window));
        QPainter(&grown).drawImage(0, 0, mImage);
        mImage = std::move(grown);
    }

    void paintEvent(QPaintEvent*) override {
        {
            QPainter drawing(&mImage);
            for (int y = 0; y < mImage.height(); y += kCell)
                for (int x = 0; x < mImage.width(); x += kCell)
                    drawing.drawImage(x, y, mPictures[std::size_t(x / kCell + y / kCell) % 9]);
        }
        QPainter(this).drawImage(0, 0, mImage);
    }

private:
    const Pictures& mPictures;
    QImage mImage;
};

// As the editor: screen factors, and a QT_SCALE_FACTOR, rounded to whole numbers.
void wholeScaleFactors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    bool valid = false;
    const double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&valid);
    if (valid && asked > 0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(winlayer::detail::wholeScale(asked)));
}

} // namespace

int main(int argc, char** argv) {
    wholeScaleFactors();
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
    const Pictures pictures = makePictures();
    QWidget main;
    main.setWindowTitle(QStringLiteral("Form1"));
    const int bar = main.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    main.resize(435 + bar, 389 + bar);
    Client client(&main, pictures);
    client.setGeometry(0, 0, 435, 389);
    QScrollBar horizontal(Qt::Horizontal, &main);
    horizontal.setGeometry(0, 389, 435, bar);
    horizontal.setRange(0, kMapSide - 435);
    QScrollBar vertical(Qt::Vertical, &main);
    vertical.setGeometry(435, 0, bar, 389);
    vertical.setRange(0, kMapSide - 389);

    QWidget palette(&main, Qt::Tool);
    palette.setWindowTitle(QStringLiteral("Form2"));
    palette.resize(137, 285);
    for (std::size_t tile = 0; tile < pictures.size(); ++tile) {
        const int column = tile < 4 ? 0 : 1;
        const int row = tile < 4 ? int(tile) : int(tile) - 4;
        auto* button = new QToolButton(&palette);
        button->setGeometry(8 + 64 * column, 8 + 56 * row, 57, 49);
        button->setIcon(QPixmap::fromImage(pictures[tile]));
        button->setIconSize(pictures[tile].size());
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
