// SPDX-License-Identifier: MIT
// The tile button on Qt: a QAbstractButton that draws the shared look, with its accessible
// object. Implements Plinket's constructor, destructor, look, repaint, setBorderStyles and what
// talks to the system (font, caption, name, tip, enabled, hot) (plinket/plinket.h); the settings
// are shared (plinket/plinket.cpp).
#include "plinket/plinket.h"

#include "plinket/look_p.h"
#include "plinket/qt/plinket_p.h"
#include "winlayer/qt/native_p.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

#include <stdexcept>

class Plinket::Native final : public QAbstractButton, public Plinket::Look {
public:
    Native(Plinket& owner, int16_t index, QWidget* parent)
        : QAbstractButton(parent)
        , mIndex(index) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this,
                [this, &owner] { owner.activated.raise(mIndex); });
    }

    int16_t mIndex;

    bool hot() const { return underMouse() && isEnabled(); }

    void setBorders(int32_t border, int32_t hotBorder) {
        const bool wasSelected = selected();
        mBorder = border;
        mHotBorder = hotBorder;
        update();
        if (selected() != wasSelected) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
    }

    QSize sizeHint() const override {
        const QSize picture =
            mPicture.isNull() ? QSize(16, 16) : winlayer::qt::image(mPicture).size();
        return picture + QSize(2 * plinket::detail::kMargin, 2 * plinket::detail::kMargin);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        drawBorder(painter, borderShown(hot()));
        drawPicture(painter);
        drawCaption(painter);
        if (mFocusRect && hasFocus())
            drawFocusRect(painter);
    }

    bool event(QEvent* event) override {
        // QToolTip guesses whether a text is markup; the tip is shown as the plain text it is.
        if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<qt>%1</qt>").arg(toolTip().toHtmlEscaped()), this);
            return true;
        }
        return QAbstractButton::event(event);
    }

    void enterEvent(QEnterEvent* event) override {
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
        painter.setPen(QColor::fromRgb(foreColorShown(hot())));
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

namespace {

// What assistive technology sees of a tile button: a radio button, since one of a set is the
// selected one, checked while it has the selected look, and pressed by its action as by a click.
// (Qt's own interface for a checkable button would offer a Toggle that flips the check without
// activating the button.)
class Accessible final : public QAccessibleWidget {
public:
    explicit Accessible(Plinket::Native* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
        , mButton(button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = mButton->selected();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction())
            mButton->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    Plinket::Native* mButton;
};

QAccessibleInterface* accessibleButton(const QString& /*className*/, QObject* object) {
    auto* button = dynamic_cast<Plinket::Native*>(object);
    return button ? new Accessible(button) : nullptr;
}

} // namespace

Plinket::Plinket(winlayer::Form& form, int16_t index, winlayer::Bounds bounds)
    : mNative(std::make_unique<Native>(*this, index, winlayer::qt::clientArea(form))) {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(accessibleButton);
    mNative->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

Plinket::~Plinket() = default;

void Plinket::setBorderStyles(int32_t normal, int32_t hot) {
    mNative->setBorders(normal, hot);
}

Plinket::Look& Plinket::look() const {
    return *mNative;
}

void Plinket::repaint() {
    mNative->update();
}

void Plinket::setFont(const std::string& family, double points, Weight weight) {
    QFont font(QString::fromStdString(family));
    font.setPointSizeF(points);
    font.setBold(weight == Weight::Bold);
    mNative->setFont(font);
}

void Plinket::setCaption(const std::string& caption) {
    mNative->setText(QString::fromStdString(caption));
}

void Plinket::setAccessibleName(const std::string& name) {
    mNative->setAccessibleName(QString::fromStdString(name));
}

void Plinket::setToolTip(const std::string& text) {
    mNative->setToolTip(QString::fromStdString(text));
}

void Plinket::setEnabled(bool enabled) {
    mNative->setEnabled(enabled);
}

bool Plinket::isHot() const {
    return mNative->hot();
}

QAbstractButton* buttonWidget(const Plinket& button) {
    return &button.native();
}
