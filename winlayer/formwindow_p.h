// SPDX-License-Identifier: MIT
#pragma once

#include "winlayer/pointerpath.h"

#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace winlayer {
class Form;
class Picture;
} // namespace winlayer

namespace winlayer::detail {

// The client area: keeps an image of everything drawn on it and shows that image.
class ClientArea final : public QWidget {
public:
    ClientArea(Form& form, QWidget* parent);
    ~ClientArea() override;

    void drawPicture(const Picture& picture, int x, int y);
    // After a handler: asks for what it drew to be shown.
    void finishDrawing(bool handlerFailed);

    void setInitialSize(QSize size) { mInitialSize = size; }
    QSize sizeHint() const override { return mInitialSize; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void resizeKeptImage(QSize size);
    void deliverMove(int buttons, int modifiers, PointF position);

    Form& mForm;
    QSize mInitialSize;
    QImage mKept;
    QPainter mPainter;
    QRegion mToShow;
    bool mInPaint = false;
    bool mDrewInHandler = false;
    // A handler failed part-way through drawing: the view is incomplete until a Paint succeeds.
    bool mIncomplete = false;
    std::optional<PointF> mLastPointer;
};

class FormWindow final : public QWidget {
public:
    FormWindow(Form& form, QWidget* parent = nullptr);

    ClientArea* client() const { return mClient; }
    QGridLayout* grid() const { return mGrid; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Form& mForm;
    QGridLayout* mGrid;
    ClientArea* mClient;
};

} // namespace winlayer::detail
