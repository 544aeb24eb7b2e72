// SPDX-License-Identifier: MIT
// The tile button on Qt: a QAbstractButton that draws the shared look, with its accessible
// object; the settings and the look's other parts are shared (plinket/plinket.cpp).
//
// Implemented (Plinket::Native, plinket/native_p.h):
//  [x] The button: focus, activation by a left click and by Space, the arrows moving the focus
//      (QAbstractButton's own), hot while the pointer is over it (Qt::WA_Hover).
//  [x] The look drawn by hand in the palette's roles, at logical pixels (Qt scales them).
//  [x] Font, caption, enabled, a tip shown as plain text, the accessible name; to assistive
//      technology a radio button, checked while selected, whose press action clicks it.
// Not implemented:
//  [ ] The style's own button face and hover effect: the look is drawn by hand, so that both
//      backends draw the same pixels; the style draws only the focus rectangle.
#include "plinket/plinket.h"

#include "plinket/look_p.h"
#include "plinket/native_p.h"
#include "plinket/qt/plinket_p.h"
#include "winlayer/qt/native_p.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

#include <memory>
#include <string>

namespace {

class QtButton final : public QAbstractButton, public Plinket::Native, public Plinket::Look {
public:
    QtButton(Plinket& owner, int16_t index, QWidget* parent)
        : QAbstractButton(parent)
        , mIndex(index) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this,
                [this, &owner] { owner.activated.raise(mIndex); });
    }

    int16_t mIndex;

    // Plinket::Native. Some share a name with a QWidget function, which they hide: that one is
    // called by its full name.
    Plinket::Look& look() override { return *this; }
    void repaint() override { update(); }

    void announceChecked() override {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    void setFont(const std::string& family, double points, Plinket::Weight weight) override {
        QFont font(QString::fromStdString(family));
        font.setPointSizeF(points);
        font.setBold(weight == Plinket::Weight::Bold);
        QWidget::setFont(font);
    }
    void setCaption(const std::string& caption) override {
        setText(QString::fromStdString(caption));
    }
    void setAccessibleName(const std::string& name) override {
        QWidget::setAccessibleName(QString::fromStdString(name));
    }
    void setToolTip(const std::string& text) override {
        QWidget::setToolTip(QString::fromStdString(text));
    }
    void setEnabled(bool enabled) override { QWidget::setEnabled(enabled); }
    bool isHot() const override { return underMouse() && isEnabled(); }

    QSize sizeHint() const override {
        const QSize picture =
            mPicture.isNull() ? QSize(16, 16) : winlayer::qt::image(mPicture).size();
        return picture + QSize(2 * plinket::detail::kMargin, 2 * plinket::detail::kMargin);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        drawBorder(painter, borderShown(isHot()));
        drawPicture(painter);
        drawCaption(painter);
        if (mFocusRect && hasFocus())
            drawFocusRect(painter);
    }

    bool event(QEvent* event) override {
        // QToolTip guesses whether a text is markup; the tip is shown as the plain text it is.
        if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            // Escaping keeps characters such as < visible as typed inside the qt element that
            // forces rich text. Returning true stops the base class from showing its own tip.
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<qt>%1</qt>").arg(toolTip().toHtmlEscaped()), this);
            return true;
        }
        return QAbstractButton::event(event);
    }

    void enterEvent(QEnterEvent* event) override {
        // Entering or leaving changes hot(), and with it the border and the caption colour.
        update();
        QAbstractButton::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    // Rings of whole pixels, as the Windows button draws them (plinket::detail::ringEdges).
    void drawBevel(QPainter& painter, const QColor& topLeft, const QColor& bottomRight, int width) {
        // Edges exclude their right and bottom, while a QRect built from two points includes both,
        // hence the - 1. For a 57 by 49 button, the top edge of ring 1 runs from x = 1 to x = 55
        // at y = 1.
        for (int ring = 0; ring < width; ++ring)
            for (const plinket::detail::Edge& edge :
                 plinket::detail::ringEdges(rect().width(), rect().height(), ring))
                painter.fillRect(
                    QRect(QPoint(edge.left, edge.top), QPoint(edge.right - 1, edge.bottom - 1)),
                    edge.lit ? topLeft : bottomRight);
    }

    QColor colourOf(plinket::detail::Role role) const {
        using plinket::detail::Role;
        switch (role) {
        case Role::Light:
            return palette().color(QPalette::Light);
        case Role::Dark:
            return palette().color(QPalette::Dark);
        case Role::Shadow:
            return palette().color(QPalette::Shadow);
        case Role::Highlight:
            return palette().color(QPalette::Highlight);
        }
        return {};
    }

    void drawBorder(QPainter& painter, int32_t style) {
        const auto bevel = plinket::detail::bevelOf(style);
        if (!bevel)
            return;
        if (bevel->filled)
            painter.fillRect(rect(), colourOf(*bevel->filled));
        drawBevel(painter, colourOf(bevel->lit), colourOf(bevel->shaded), bevel->width);
    }

    void drawPicture(QPainter& painter) {
        const winlayer::Picture& shown = pictureShown(isEnabled());
        if (shown.isNull())
            return;
        const QImage& image = winlayer::qt::image(shown);
        const QSize room = size() - image.size();
        const plinket::detail::Offset origin = plinket::detail::pictureOrigin(
            mAlignment, room.width(), room.height(), plinket::detail::kMargin);
        painter.drawImage(QPoint(origin.x, origin.y), image);
    }

    void drawCaption(QPainter& painter) {
        if (text().isEmpty())
            return;
        painter.setPen(QColor::fromRgb(foreColorShown(isHot())));
        constexpr int kMargin = plinket::detail::kMargin;
        painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                         Qt::AlignCenter | Qt::TextWordWrap, text());
    }

    void drawFocusRect(QPainter& painter) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        constexpr int kInset = plinket::detail::kFocusInset;
        option.rect = rect().adjusted(kInset, kInset, -kInset, -kInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

// What assistive technology sees of a tile button: a radio button, since one of a set is the
// selected one, checked while it has the selected look, and pressed by its action as by a click.
// (Qt's own interface for a checkable button would offer a Toggle that flips the check without
// activating the button.)
class Accessible final : public QAccessibleWidget {
public:
    explicit Accessible(QtButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
        , mButton(button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        // Asked of the button each time, so it cannot drift from what is drawn.
        state.checked = mButton->selected();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        // click() takes the same route as the pointer: clicked is emitted and the owner raises
        // activated. On a disabled button it does nothing.
        if (action == pressAction())
            mButton->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QtButton* mButton;
};

QAccessibleInterface* accessibleButton(const QString& /*className*/, QObject* object) {
    auto* button = dynamic_cast<QtButton*>(object);
    return button ? new Accessible(button) : nullptr;
}

std::unique_ptr<Plinket::Native> makeButton(Plinket& owner, winlayer::Form& form, int16_t index,
                                            winlayer::Bounds bounds) {
    auto button = std::make_unique<QtButton>(owner, index, winlayer::qt::clientArea(form));
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(accessibleButton);
    button->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    return button;
}

} // namespace

const plinket::detail::Driver plinket::detail::driver{.makeNative = makeButton};

QAbstractButton* buttonWidget(const Plinket& button) {
    return &static_cast<QtButton&>(button.native());
}
