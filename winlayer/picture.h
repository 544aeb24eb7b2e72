// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

namespace winlayer {

// A picture held in memory in the framebuffers' pixel format (winlayer/framebuffer_p.h), decoded
// once when it is first loaded. Copies share the pixels, which never change.
class Picture {
public:
    Picture() = default;

    // Reads a picture embedded in the program, by its name (such as "tiles/tile0.bmp"); throws
    // std::runtime_error if it cannot be read.
    static Picture fromResource(const std::string& name);

    bool isNull() const { return !mData; }
    int width() const;  // pixels; 0 for a null picture
    int height() const; // pixels; 0 for a null picture

    // The pixels; the type is complete only below the forms (winlayer/framebuffer_p.h).
    struct Data;
    const Data* data() const { return mData.get(); }

private:
    explicit Picture(std::shared_ptr<const Data> data);
    friend struct Data;

    std::shared_ptr<const Data> mData;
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
