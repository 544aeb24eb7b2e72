// SPDX-License-Identifier: MIT
#include "winlayer/backend.h"
#include "winlayer/framebuffer_p.h"
#include "winlayer/qt/native_p.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <stdexcept>

namespace winlayer::detail {

QImage readResourceImage(const QString& path) {
    // Letting Qt guess the format would load every image plugin installed to ask each whether it
    // reads it (QIcon::addFile does).
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

Picture::Data decodeResource(const std::string& name) {
    const QString path = QStringLiteral(":/") + QString::fromStdString(name);
    const QImage image = readResourceImage(path).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw std::runtime_error("cannot read the picture " + path.toStdString());
    // Format_RGB32 is the framebuffers' format: its rows are copied as they are.
    Picture::Data data;
    data.width = image.width();
    data.height = image.height();
    data.pixels.resize(std::size_t(data.width) * std::size_t(data.height));
    for (int y = 0; y < data.height; ++y)
        std::memcpy(data.pixels.data() + std::size_t(y) * std::size_t(data.width),
                    image.constScanLine(y), std::size_t(data.width) * sizeof(uint32_t));
    return data;
}

} // namespace winlayer::detail
