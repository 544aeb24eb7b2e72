// SPDX-License-Identifier: MIT
#include "winlayer/picture.h"

#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace winlayer {

Picture Picture::fromResource(const std::string& path) {
    const QString name = QString::fromStdString(path);
    // Read by the format its suffix names: letting Qt guess would load every image plugin
    // installed to ask each whether it reads that format.
    QImageReader reader(name, QFileInfo(name).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("cannot read the picture " + path);
    return fromImage(image);
}

Picture Picture::fromImage(const QImage& image) {
    Picture picture;
    // Same format as the windows' kept images, so drawing is a plain copy of rows.
    picture.mImage = image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

} // namespace winlayer
