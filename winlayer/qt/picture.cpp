// SPDX-License-Identifier: MIT
#include "winlayer/picture.h"

#include "winlayer/qt/native_p.h"

#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace winlayer {

Picture Picture::fromResource(const std::string& name) {
    const QString path = QStringLiteral(":/") + QString::fromStdString(name);
    // Read by the format its suffix names: letting Qt guess would load every image plugin
    // installed to ask each whether it reads that format.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("cannot read the picture " + path.toStdString());
    // Same format as the windows' kept images, so drawing is a plain copy of rows.
    return Data::make(image.convertToFormat(QImage::Format_RGB32));
}

int Picture::width() const {
    return mData ? mData->image.width() : 0;
}

int Picture::height() const {
    return mData ? mData->image.height() : 0;
}

Picture::Picture(std::shared_ptr<const Data> data)
    : mData(std::move(data)) {}

} // namespace winlayer
