// SPDX-License-Identifier: MIT
// The Qt widgets behind forms, labels and pictures: for the Qt backend's controls and the Qt
// window tests only. Forms never include this.
#pragma once

#include "winlayer/application.h"
#include "winlayer/backend.h"
#include "winlayer/form.h"
#include "winlayer/framebuffer_p.h"
#include "winlayer/framebufferview_p.h"
#include "winlayer/label.h"
#include "winlayer/picture.h"
#include "winlayer/pointerpath.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace winlayer {

namespace detail {

// The Driver's entries defined beside what they serve (the Driver: application.cpp).
void quitEvents(int status);                           // form.cpp
Picture::Data decodeResource(const std::string& name); // picture.cpp

// An image embedded in the program (":/name"), read by the format its suffix names; null if it
// cannot be read.
QImage readResourceImage(const QString& path);

// The client area: keeps an image of everything drawn on it and shows that image.
//
// How what is drawn reaches the screen:
// - mView's image is the view; every picture a handler draws goes into it at once.
// - Drawn outside Paint, the picture's rectangle is added to the image's region to show; when
//   the outermost handler returns, finishDrawing asks Qt to show those rectangles (mAskedOfQt), and
//   the paint event that follows only copies them from the image, without running Paint. After
//   the pointer's handlers that paint comes at once (repaint), not from the event loop.
// - Any other paint event (exposure, resize) runs the form's Paint first, which redraws it.
// - mView: when a handler failed part-way through drawing, so that the image lacks what it did not
//   get to, the next handler that draws successfully asks for a whole repaint (running Paint).
class ClientArea final : public QWidget {
public:
    ClientArea(Form& form, QWidget* parent);
    ~ClientArea() override;

    void drawPicture(const Picture& picture, int x, int y);
    // After the outermost handler: asks for what the handlers drew to be shown.
    void finishDrawing(bool handlerFailed);
    FramebufferView& framebuffer() { return mView; }

    void setInitialSize(QSize size) { mInitialSize = size; }
    bool isCanvas() const { return mCanvas; }
    void setCanvas(bool canvas) { mCanvas = canvas; }
    // The part of the client area that is kept; the rest shows the background.
    void setDrawnSize(QSize size) { mView.image().setLimit(size.width(), size.height()); }
    QSize sizeHint() const override { return mInitialSize; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    // Runs what draws (the pointer's handlers), then shows at once what it drew: on the screen
    // before the next event is read, as in a program that paints under the pointer
    // (bench/pointer.sh). Qt is not also asked to show it later, which would wake the event loop
    // once more before the paint.
    template <typename Draws> void showingAfter(const Draws& draws) {
        mShowingAfterHandlers = true;
        {
            const auto showingLater = qScopeGuard([this] { mShowingAfterHandlers = false; });
            draws();
        }
        if (mAskedOfQt.size() == 1)
            repaint(mAskedOfQt.front());
        else if (!mAskedOfQt.empty())
            repaint(toShow());
    }

private:
    QRegion toShow() const;
    // Whether a paint of asked (bounds: its bounding rectangle) only shows what handlers drew
    // since the last paint.
    bool onlyShows(const QRect& bounds, const QRegion& asked) const;
    // The framebuffer's memory as an image Qt can draw from; made anew only when the memory is.
    const QImage& framebufferImage();

    Form& mForm;
    QSize mInitialSize;
    bool mCanvas = false;
    FramebufferView mView;
    QImage mFramebufferImage;
    // What Qt was asked to show since the last paint; a drag back and forth between two cells
    // before the next paint asks for each once. Rectangles in the object, not a region, which
    // is made on the heap at every paint: most paints show one cell or the whole view.
    static constexpr qsizetype kAskedScanned = 16;
    QVarLengthArray<QRect, kAskedScanned> mAskedOfQt;
    bool mShowingAfterHandlers = false;
};

} // namespace detail

namespace qt {

// The form's top-level window: the client area, with room for scroll bars below and right.
class FormWindow final : public QWidget, public Form::Native {
public:
    FormWindow(Form& form, const FormDefinition& definition);

    detail::ClientArea* client() const { return mClient; }
    // Puts scroll bars along the bottom and right edges, outside the client area.
    void attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);

    // The first show sizes the window to its client area and whatever lies outside it. With an
    // owner, the window becomes its tool window (see desktop_p.h).
    void showWindow(const Form* owner) override;
    void closeWindow() override { close(); }
    bool windowShown() const override { return isVisible(); }
    int clientWidth() const override { return mClient->width(); }
    int clientHeight() const override { return mClient->height(); }
    void drawOnClient(const Picture& picture, int x, int y) override {
        mClient->drawPicture(picture, x, y);
    }
    void finishDrawing(bool handlerFailed) override { mClient->finishDrawing(handlerFailed); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Form& mForm;
    QGridLayout* mGrid;
    detail::ClientArea* mClient;
    bool mSized = false;
    bool mOwned = false;
};

// A label: the caption as given, read back at every painted cell, and the labels that name this
// one and the ones this one names (see Label::setLabelledBy).
class LabelWidget final : public QLabel, public Label::Native {
public:
    LabelWidget(Form& form, Bounds bounds, const std::string& caption);

    std::string caption() const override { return mCaption; }
    void setCaption(const std::string& caption) override;
    void setLabelledBy(Label::Native& labeller) override;

    QList<QPointer<QLabel>> labelledBy;
    QList<QPointer<QLabel>> labelFor;

private:
    std::string mCaption;
};

class ApplicationObject final : public Application::Native {
public:
    ApplicationObject(int argc, char** argv, const Identity& identity);

    int runEvents() override;

private:
    static void applyIdentity(const Identity& identity);

    int mArgc = 1;
    std::string mInstanceName;
    char* mArgv[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<QApplication> mApplication;
};

// The widgets behind a form, a label and the pixels of a picture.
inline FormWindow& formWindow(const Form& form) {
    return static_cast<FormWindow&>(form.native());
}
inline QWidget* window(const Form& form) {
    return &formWindow(form);
}
inline QWidget* clientArea(const Form& form) {
    return formWindow(form).client();
}
inline QLabel* widget(const Label& label) {
    return &static_cast<LabelWidget&>(label.native());
}
// The picture's own pixels, not copied (null picture: a null image).
inline QImage image(const Picture& picture) {
    const Picture::Data* data = picture.data();
    if (!data)
        return {};
    return QImage(reinterpret_cast<const uchar*>(data->pixels.data()), data->width, data->height,
                  qsizetype(data->width) * 4, QImage::Format_RGB32);
}

} // namespace qt
} // namespace winlayer
