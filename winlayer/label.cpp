// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/form.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// The largest size, up to the standard one, at which the wrapped caption fits the label's bounds.
QFont fittingFont(const QLabel& label) {
    QFont font = QFont();
    const QRect bounds = label.contentsRect();
    // From a standard 9 points this tries 9, 8.5 and so on down to 6; if none fits, 6 stays. A
    // font sized in pixels reports -1 points and is returned unchanged.
    for (double points = font.pointSizeF(); points >= 6.0; points -= 0.5) {
        font.setPointSizeF(points);
        // The flags match the label's own alignment and wrapping. A word wider than the bounds
        // makes the result wider than them.
        const QRect needed = QFontMetrics(font).boundingRect(
            bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.text());
        if (needed.width() <= bounds.width() && needed.height() <= bounds.height())
            break;
    }
    return font;
}

} // namespace

namespace winlayer {

Label::Label(Form& form, Bounds bounds, const std::string& caption)
    : mWidget(std::make_unique<QLabel>(QString::fromStdString(caption), form.clientWidget())) {
    mWidget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    mWidget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mWidget->setWordWrap(true);
    // Comes last because the fitting reads the geometry set above.
    mWidget->setFont(fittingFont(*mWidget));
}

Label::~Label() = default;

std::string Label::caption() const {
    return mWidget->text().toStdString();
}

void Label::setCaption(const std::string& caption) {
    mWidget->setText(QString::fromStdString(caption));
    // Starts again from the standard size, so a shorter caption can grow back.
    mWidget->setFont(fittingFont(*mWidget));
}

} // namespace winlayer
