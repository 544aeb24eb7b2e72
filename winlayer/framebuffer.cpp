// SPDX-License-Identifier: MIT
#include "winlayer/framebuffer_p.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace winlayer::detail {
namespace {

class PlainMemory final : public PixelMemory {
public:
    explicit PlainMemory(std::size_t count)
        : mStore(count) {
        mPixels = mStore.data();
    }

private:
    std::vector<uint32_t> mStore;
};

std::unique_ptr<PixelMemory> plainMemory(int width, int height) {
    return std::make_unique<PlainMemory>(std::size_t(width) * std::size_t(height));
}

// The rows of a picture, copied in 16- or 32-byte moves (the last one of a row overlapping the
// one before): what the compiler makes of a copy of known size, faster than a call to memcpy for
// each short row of a tile (DrawMap in bench/drawing_bench; figures in bench/README.md).
template <std::size_t kMove>
inline void copyRows(uint32_t* target, std::size_t targetStride, const uint32_t* source,
                     std::size_t sourceStride, std::size_t count, std::size_t rows) {
    // A whole row of a tile, the program's pictures, as one copy of known size: with the loop
    // below DrawMap/441 in bench/drawing_bench misses its target (1.18-1.20 x the raw copy).
    constexpr std::size_t kTileRow = 39;
    if (count == kTileRow) {
        for (std::size_t row = 0; row < rows; ++row, target += targetStride, source += sourceStride)
            std::memcpy(target, source, kTileRow * sizeof(uint32_t));
        return;
    }
    constexpr std::size_t kPixels = kMove / sizeof(uint32_t);
    for (std::size_t row = 0; row < rows; ++row, target += targetStride, source += sourceStride) {
        if (count < kPixels) {
            for (std::size_t i = 0; i < count; ++i)
                target[i] = source[i];
            continue;
        }
        std::size_t i = 0;
        for (; i + kPixels < count; i += kPixels)
            std::memcpy(target + i, source + i, kMove);
        std::memcpy(target + count - kPixels, source + count - kPixels, kMove);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has AVX (and the system saves its registers) its 32-byte moves draw the
// view faster than 16-byte ones (DrawMap in bench/drawing_bench; figures in bench/README.md).
__attribute__((target("avx"))) void copyRowsWide(uint32_t* target, std::size_t targetStride,
                                                 const uint32_t* source, std::size_t sourceStride,
                                                 std::size_t count, std::size_t rows) {
    copyRows<32>(target, targetStride, source, sourceStride, count, rows);
}

const bool kHasAvx = [] {
    __builtin_cpu_init(); // may run before the run-time library's own constructors
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

void copyPixels(uint32_t* target, std::size_t targetStride, const uint32_t* source,
                std::size_t sourceStride, std::size_t count, std::size_t rows) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx) {
        copyRowsWide(target, targetStride, source, sourceStride, count, rows);
        return;
    }
#endif
    copyRows<16>(target, targetStride, source, sourceStride, count, rows);
}

// More rectangles than this to show are shown as their bounding rectangle.
constexpr std::size_t kMaxToShow = 8;

PixelRect united(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool holds(const PixelRect& outer, const PixelRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Whether the two rectangles' bounding rectangle covers no pixel outside them: one holds the
// other, or they span the same rows and touch or overlap side by side, or the same columns and
// touch or overlap one above the other.
bool joinsExactly(const PixelRect& a, const PixelRect& b) {
    const bool sameRows = a.top == b.top && a.bottom == b.bottom;
    const bool sameColumns = a.left == b.left && a.right == b.right;
    const bool rowsMeet = a.left <= b.right && b.left <= a.right;
    const bool columnsMeet = a.top <= b.bottom && b.top <= a.bottom;
    return holds(a, b) || holds(b, a) || (sameRows && rowsMeet) || (sameColumns && columnsMeet);
}

PixelRect intersected(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

Framebuffer::Framebuffer(uint32_t background, AllocatePixels allocate)
    : mBackground(background | kOpaque)
    , mAllocate(allocate ? std::move(allocate) : AllocatePixels(plainMemory)) {}

void Framebuffer::setLimit(int width, int height) {
    mLimitWidth = std::max(width, 0);
    mLimitHeight = std::max(height, 0);
}

void Framebuffer::resizeClient(int width, int height) {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    const int keptWidth = mLimitWidth > 0 ? std::min(width, mLimitWidth) : width;
    const int keptHeight = mLimitHeight > 0 ? std::min(height, mLimitHeight) : height;
    if (mMemory) {
        if (keptWidth > mStride || keptHeight > mCapacityHeight)
            grow(std::max(keptWidth, mStride), std::max(keptHeight, mCapacityHeight));
        // What the client area newly takes in: right of the old width, and below the old height.
        const PixelRect kept{0, 0, keptWidth, keptHeight};
        fill(intersected(kept, {mClientWidth, 0, width, height}));
        fill(intersected(kept, {0, mClientHeight, std::min(width, mClientWidth), height}));
    }
    mClientWidth = width;
    mClientHeight = height;
    mWidth = keptWidth;
    mHeight = keptHeight;
    mToShow.clear();
}

void Framebuffer::setBackground(uint32_t background) {
    mBackground = background;
    if (mMemory)
        std::fill(mMemory->pixels(),
                  mMemory->pixels() + std::size_t(mStride) * std::size_t(mCapacityHeight),
                  mBackground);
    mToShow.clear();
}

void Framebuffer::grow(int width, int height) {
    std::unique_ptr<PixelMemory> memory = mAllocate(width, height);
    if (!memory || !memory->pixels())
        throw std::runtime_error("cannot make the window's image");
    uint32_t* target = memory->pixels();
    std::fill(target, target + std::size_t(width) * std::size_t(height), mBackground);
    // What was drawn stays where it was.
    for (int row = 0; row < mCapacityHeight; ++row)
        std::memcpy(target + std::size_t(row) * std::size_t(width),
                    mMemory->pixels() + std::size_t(row) * std::size_t(mStride),
                    std::size_t(mStride) * sizeof(uint32_t));
    mMemory = std::move(memory);
    mStride = width;
    mCapacityHeight = height;
}

void Framebuffer::fill(const PixelRect& rect) {
    if (rect.isEmpty())
        return;
    uint32_t* row = mMemory->pixels() + std::size_t(rect.top) * std::size_t(mStride);
    for (int y = rect.top; y < rect.bottom; ++y, row += mStride)
        std::fill(row + rect.left, row + rect.right, mBackground);
}

PixelRect Framebuffer::draw(const Picture& picture, int32_t x, int32_t y) {
    const Picture::Data* data = picture.data();
    if (!data)
        return {};
    // In 64 bits: a position near either end of int32 plus a size must not wrap.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + data->width, mWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + data->height, mHeight);
    if (left >= right || top >= bottom)
        return {};
    if (!mMemory)
        grow(mWidth, mHeight);
    const uint32_t* source = data->pixels.data() + std::size_t(top - y) * std::size_t(data->width) +
                             std::size_t(left - x);
    uint32_t* target =
        mMemory->pixels() + std::size_t(top) * std::size_t(mStride) + std::size_t(left);
    copyPixels(target, std::size_t(mStride), source, std::size_t(data->width),
               std::size_t(right - left), std::size_t(bottom - top));
    return {int(left), int(top), int(right), int(bottom)};
}

void Framebuffer::addToShow(const PixelRect& rect) {
    if (rect.isEmpty())
        return;
    // Already to be shown, as a drag back over cells painted since the last showing is.
    if (std::any_of(mToShow.begin(), mToShow.end(),
                    [&rect](const PixelRect& part) { return holds(part, rect); }))
        return;
    // A rectangle that joins one already there without covering more pixels takes its place, and
    // may then join another (a column of tiles, then the column beside it).
    PixelRect merged = rect;
    std::size_t count = mToShow.size();
    for (std::size_t i = 0; i < count;) {
        if (joinsExactly(mToShow[i], merged)) {
            merged = united(mToShow[i], merged);
            mToShow[i] = mToShow[--count];
            i = 0;
        } else {
            ++i;
        }
    }
    mToShow.resize(count);
    mToShow.push_back(merged);
    if (mToShow.size() > kMaxToShow) {
        PixelRect all = mToShow.front();
        for (const PixelRect& part : mToShow)
            all = united(all, part);
        mToShow.assign(1, all);
    }
}

void Framebuffer::copy(const PixelRect& rect, uint32_t* target, int targetStride) const {
    const PixelRect part = intersected(rect, {0, 0, width(), height()});
    if (part.isEmpty())
        return;
    for (int y = part.top; y < part.bottom; ++y)
        std::memcpy(target + std::size_t(y - rect.top) * std::size_t(targetStride) +
                        std::size_t(part.left - rect.left),
                    mMemory->pixels() + std::size_t(y) * std::size_t(mStride) +
                        std::size_t(part.left),
                    std::size_t(part.right - part.left) * sizeof(uint32_t));
}

} // namespace winlayer::detail
