// SPDX-License-Identifier: MIT
#include "winlayer/picture.h"

#include <stdexcept>

namespace winlayer {

Picture Picture::fromResource(const std::string& path) {
    const QImage image(QString::fromStdString(path));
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
