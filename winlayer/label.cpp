// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/form.h"

#include <QLabel>

namespace winlayer {

Label::Label(Form& form, Bounds bounds, const std::string& caption)
    : mWidget(std::make_unique<QLabel>(QString::fromStdString(caption), form.clientWidget()))
{
    mWidget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    mWidget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mWidget->setWordWrap(true);
}

Label::~Label() = default;

std::string Label::caption() const
{
    return mWidget->text().toStdString();
}

void Label::setCaption(const std::string& caption)
{
    mWidget->setText(QString::fromStdString(caption));
}

} // namespace winlayer
