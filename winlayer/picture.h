// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <string>

namespace winlayer {

// A picture held in memory in the pixel format that the windows draw fastest (opaque 32-bit),
// converted once when it is loaded.
class Picture {
public:
    Picture() = default;

    // Reads an embedded picture (a resource path such as ":/tiles/tile0.bmp"); throws if it
    // cannot be read.
    static Picture fromResource(const std::string& path);
    static Picture fromImage(const QImage& image);

    bool isNull() const { return mImage.isNull(); }
    int width() const { return mImage.width(); }
    int height() const { return mImage.height(); }
    const QImage& image() const { return mImage; }

private:
    QImage mImage;
};

// A hidden holder of one picture on a form: never shown, only a source to draw from.
class PictureHolder {
public:
    explicit PictureHolder(Picture picture)
        : mPicture(std::move(picture)) {}
    const Picture& picture() const { return mPicture; }

private:
    Picture mPicture;
};

} // namespace winlayer
