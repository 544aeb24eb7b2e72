// SPDX-License-Identifier: MIT
// The pixels below the backends: a picture's decoded data and a client area's framebuffer, in one
// pixel format, clipped and tracked the same way on every backend. A backend only gives the
// memory a form of its own (a Windows DIB section is the same memory), shows a rectangle of it on
// the window and decodes a resource into a Picture::Data. Not for forms or controls.
#pragma once

#include "winlayer/picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winlayer {

// Every pixel is 0xffRRGGBB in one 32-bit word, rows top first: QImage::Format_RGB32 and a 32-bit
// BI_RGB DIB both read this memory as it is.
constexpr uint32_t kOpaque = 0xff000000;

struct Picture::Data {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height, 0xffRRGGBB, rows top first

    // Refuses (std::runtime_error naming the picture) a picture with no pixels, one whose pixels
    // do not fill its size, and one too large for a window's 32-bit pixel arithmetic.
    static Picture make(Data data, const std::string& name);
};

namespace detail {

// Client pixels, left and top inclusive, right and bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return left >= right || top >= bottom; }
    int64_t area() const { return isEmpty() ? 0 : int64_t{right - left} * (bottom - top); }
    bool operator==(const PixelRect&) const = default;
};

// Where a framebuffer's pixels live: plain memory unless the backend gives its own.
class PixelMemory {
public:
    virtual ~PixelMemory() = default;
    uint32_t* pixels() const { return mPixels; }

protected:
    uint32_t* mPixels = nullptr;
};
// Memory for width x height pixels (rows of width); throws std::runtime_error if there is none.
using AllocatePixels = std::function<std::unique_ptr<PixelMemory>(int width, int height)>;

// A client area's framebuffer: what was drawn, for as much of the client area as drawing can
// reach (the limit), and the region drawn since the backend last took it to show.
//
// Size rule: the image covers the client area up to the limit on each axis; it only grows, so
// resizing back and forth allocates nothing, and what the client area newly takes in starts as the
// background, whatever was drawn there while it lay outside. The memory is made by the first
// drawing that lands in the client: until then nothing is kept, and the client shows the background
// (a form that never draws, such as one covered by its controls, costs none).
class Framebuffer {
public:
    // The largest side kept, in pixels: more than any screen, and small enough that no pixel
    // offset overflows.
    static constexpr int kMaxSide = 16384;

    explicit Framebuffer(uint32_t background, AllocatePixels allocate = {});

    // How far from the origin drawing can reach (0 on an axis: the whole client area).
    void setLimit(int width, int height);
    // The client area now has this size (pixels; negative counts as 0).
    void resizeClient(int width, int height);

    // The part of the client area that is kept: min(client, limit) on each axis, 0 before the
    // first drawing.
    int width() const { return mMemory ? mWidth : 0; }
    int height() const { return mMemory ? mHeight : 0; }
    // The memory: stride() pixels a row, capacityHeight() rows.
    const uint32_t* pixels() const { return mMemory ? mMemory->pixels() : nullptr; }
    int stride() const { return mStride; }
    int capacityHeight() const { return mCapacityHeight; }
    const PixelMemory* memory() const { return mMemory.get(); }
    uint32_t background() const { return mBackground; }
    // New colours: every kept pixel becomes the new background, for the form to draw its view
    // again over it, and nothing is left to show.
    void setBackground(uint32_t background);

    // Copies the picture in, opaque, top-left corner at (x, y), clipped once by the kept part;
    // returns the rectangle that changed (empty if none). Any int32 position is safe.
    PixelRect draw(const Picture& picture, int32_t x, int32_t y);

    // The region to show: rectangles drawn since it was last taken, merged where that covers no
    // more pixels (tiles side by side), and into their bounding rectangle past a few.
    void addToShow(const PixelRect& rect);
    const std::vector<PixelRect>& toShow() const { return mToShow; }
    void clearToShow() { mToShow.clear(); }

    // Copies the part of the rectangle inside the kept part to target (targetStride pixels a
    // row, the rectangle's top-left at target[0]).
    void copy(const PixelRect& rect, uint32_t* target, int targetStride) const;

private:
    void grow(int width, int height);
    void fill(const PixelRect& rect);

    uint32_t mBackground;
    AllocatePixels mAllocate;
    std::unique_ptr<PixelMemory> mMemory;
    int mStride = 0;
    int mCapacityHeight = 0;
    int mLimitWidth = 0;
    int mLimitHeight = 0;
    int mClientWidth = 0;
    int mClientHeight = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<PixelRect> mToShow;
};

} // namespace detail
} // namespace winlayer
