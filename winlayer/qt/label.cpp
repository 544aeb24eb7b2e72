// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/qt/native_p.h"

#include <QFontMetrics>

namespace {

// The largest size, up to the standard one, at which the wrapped caption fits the label's bounds.
QFont fittingFont(const QLabel& label) {
    QFont font = QFont();
    const QRect bounds = label.contentsRect();
    // When no size fits, the last one tried stays: from 9 points it tries 9, 8.5 and so on down to
    // 6, and the text may then overrun the bounds.
    for (double points = font.pointSizeF(); points >= 6.0; points -= 0.5) {
        font.setPointSizeF(points);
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
    : mNative(std::make_unique<Native>(QString::fromStdString(caption), qt::clientArea(form))) {
    // fittingFont measures the caption as plain text, so it has to be drawn as plain text too.
    mNative->setTextFormat(Qt::PlainText);
    mNative->caption = caption;
    mNative->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    mNative->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mNative->setWordWrap(true);
    // Must follow setGeometry, because fittingFont reads the label's contents rectangle.
    mNative->setFont(fittingFont(*mNative));
}

// Defined here, where Native is a complete type, as deleting it requires.
Label::~Label() = default;

std::string Label::caption() const {
    return mNative->caption;
}

void Label::setCaption(const std::string& caption) {
    mNative->caption = caption;
    mNative->setText(QString::fromStdString(caption));
    // The search starts again from the standard size, so a shorter caption can grow back.
    mNative->setFont(fittingFont(*mNative));
}

} // namespace winlayer
