// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/qt/native_p.h"

#include <QAccessibleWidget>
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

// A label as assistive technology sees it: static text read out as its caption, with the labels
// that name it (labelled-by) and those it names (label-for). Qt's own labels relate only to a
// buddy that takes their mnemonic's focus, which a label never takes.
class LabelInterface final : public QAccessibleWidget {
public:
    explicit LabelInterface(winlayer::qt::LabelWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
        , mLabel(label) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && mLabel->accessibleName().isEmpty())
            return mLabel->text();
        return QAccessibleWidget::text(kind);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        const auto add = [&](const QList<QPointer<QLabel>>& labels, QAccessible::Relation kind) {
            if (!(match & kind))
                return;
            for (const QPointer<QLabel>& label : labels)
                if (QAccessibleInterface* other = QAccessible::queryAccessibleInterface(label))
                    found.append({other, kind});
        };
        // Qt names a relation from the other's side: Label, the other labels this one.
        add(mLabel->labelledBy, QAccessible::Label);
        add(mLabel->labelFor, QAccessible::Labelled);
        return found;
    }

private:
    winlayer::qt::LabelWidget* mLabel;
};

QAccessibleInterface* labelInterface(const QString& /*className*/, QObject* object) {
    auto* label = dynamic_cast<winlayer::qt::LabelWidget*>(object);
    return label ? new LabelInterface(label) : nullptr;
}

// Qt asks for a label's interface while the QLabel is being made, when it is no LabelWidget
// yet, and keeps the one it made then: that one goes, and the next ask gets the label's own.
void useLabelInterface(winlayer::qt::LabelWidget& label) {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(labelInterface);
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(&label);
        early && !dynamic_cast<LabelInterface*>(early))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
}

} // namespace

namespace winlayer::qt {

LabelWidget::LabelWidget(Form& form, Bounds bounds, const std::string& caption)
    : QLabel(QString::fromStdString(caption), clientArea(form))
    , mCaption(caption) {
    setTextFormat(Qt::PlainText);
    setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setFont(fittingFont(*this));
    useLabelInterface(*this);
}

void LabelWidget::setCaption(const std::string& caption) {
    mCaption = caption;
    setText(QString::fromStdString(caption));
    setFont(fittingFont(*this));
}

void LabelWidget::setLabelledBy(Label::Native& labeller) {
    auto& other = static_cast<LabelWidget&>(labeller);
    labelledBy.append(&other);
    other.labelFor.append(this);
}

} // namespace winlayer::qt
