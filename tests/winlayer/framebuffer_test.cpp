// SPDX-License-Identifier: MIT
#include "winlayer/framebuffer_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using winlayer::Picture;
using winlayer::detail::Framebuffer;
using winlayer::detail::PixelRect;

constexpr uint32_t kBackground = 0xffc0c0c0;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A picture whose every pixel tells where in it it lies.
Picture pattern(int width, int height, uint32_t seed = 1) {
    Picture::Data data;
    data.width = width;
    data.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data.pixels.push_back(winlayer::kOpaque | (seed << 20) | uint32_t(y) << 10 |
                                  uint32_t(x));
    return Picture::Data::make(std::move(data), "pattern");
}

// The client area as a plain grid: what the framebuffer must show, pixel by pixel.
struct Model {
    int width, height;
    std::vector<uint32_t> pixels;

    Model(int w, int h)
        : width(w)
        , height(h)
        , pixels(std::size_t(w) * std::size_t(h), kBackground) {}

    void draw(const Picture& picture, int32_t x, int32_t y) {
        for (int row = 0; row < picture.height(); ++row)
            for (int column = 0; column < picture.width(); ++column) {
                const int64_t px = int64_t{x} + column;
                const int64_t py = int64_t{y} + row;
                if (px >= 0 && py >= 0 && px < width && py < height)
                    pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)] =
                        picture.data()->pixels[std::size_t(row) * std::size_t(picture.width()) +
                                               std::size_t(column)];
            }
    }
};

// The client's pixels as the framebuffer shows them: the background beyond the kept part.
std::vector<uint32_t> shown(const Framebuffer& image, int width, int height) {
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height), image.background());
    image.copy({0, 0, width, height}, pixels.data(), width);
    return pixels;
}

TEST(Framebuffer, CoversTheClientUpToTheLimitAndOnlyGrows) {
    struct Step {
        int clientWidth, clientHeight, width, height, stride, rows;
    };
    struct Case {
        const char* what;
        int limitWidth, limitHeight;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"no limit",
         0,
         0,
         {{100, 50, 100, 50, 100, 50},
          {40, 80, 40, 80, 100, 80},
          {0, 0, 0, 0, 100, 80},
          {120, 10, 120, 10, 120, 80}}},
        {"the map's limit",
         819,
         819,
         {{435, 389, 435, 389, 435, 389},
          {2400, 50, 819, 50, 819, 389},
          {50, 2400, 50, 819, 819, 819},
          {435, 389, 435, 389, 819, 819}}},
        {"nothing of an empty client, never beyond the largest side",
         0,
         0,
         {{-5, -5, 0, 0, 0, 0}, {kMax, 3, Framebuffer::kMaxSide, 3, Framebuffer::kMaxSide, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Framebuffer image(kBackground);
        image.setLimit(c.limitWidth, c.limitHeight);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(step.clientWidth) + " x " +
                         std::to_string(step.clientHeight));
            image.resizeClient(step.clientWidth, step.clientHeight);
            // As a form draws its view after each resize.
            image.draw(pattern(1, 1), 0, 0);
            EXPECT_EQ(image.width(), step.width);
            EXPECT_EQ(image.height(), step.height);
            EXPECT_EQ(image.stride(), step.stride);
            EXPECT_EQ(image.capacityHeight(), step.rows);
        }
    }
}

// The backend's memory is made by the first drawing that lands in the client, is what is drawn
// into, and is asked for again only to grow.
TEST(Framebuffer, DrawsIntoTheBackendsMemoryMadeAtTheFirstDrawingAskedForOnlyToGrow) {
    struct Counted final : winlayer::detail::PixelMemory {
        explicit Counted(std::size_t count)
            : store(count) {
            mPixels = store.data();
        }
        std::vector<uint32_t> store;
    };
    std::vector<Counted*> made;
    Framebuffer image(kBackground, [&](int width, int height) {
        auto memory = std::make_unique<Counted>(std::size_t(width) * std::size_t(height));
        made.push_back(memory.get());
        return memory;
    });
    image.resizeClient(60, 60);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(shown(image, 60, 60), Model(60, 60).pixels);
    EXPECT_TRUE(image.draw(pattern(10, 10), 60, 0).isEmpty());
    EXPECT_TRUE(made.empty());
    image.draw(pattern(10, 10), 5, 5);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(image.width(), 60);
    EXPECT_EQ(made[0]->store[5 * 60 + 5], pattern(10, 10).data()->pixels[0]);
    for (const int size : {20, 60, 30, 59})
        image.resizeClient(size, size);
    EXPECT_EQ(made.size(), 1u);
    image.resizeClient(61, 60);
    EXPECT_EQ(made.size(), 2u);
}

// What stays in view keeps its pixels; what the client newly takes in is background, whatever
// was drawn there while it lay outside.
TEST(Framebuffer, WhatTheClientTakesInStartsAsBackground) {
    Framebuffer image(kBackground);
    image.resizeClient(30, 30);
    const Picture picture = pattern(30, 30);
    image.draw(picture, 0, 0);
    image.resizeClient(10, 20);
    image.draw(picture, -10, 0); // lands only inside the 10 x 20 client
    image.resizeClient(40, 40);
    Model model(40, 40);
    model.draw(picture, 0, 0);
    model.draw(picture, -10, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x >= 10 || y >= 20)
                model.pixels[std::size_t(y) * 40 + std::size_t(x)] = kBackground;
    EXPECT_EQ(shown(image, 40, 40), model.pixels);
}

// New system colours: everything kept, drawn or not, and what the client takes in later, is the
// new background until the form draws again; nothing drawn before is left to show.
TEST(Framebuffer, ANewBackgroundReplacesEverythingKept) {
    Framebuffer image(kBackground);
    image.resizeClient(30, 30);
    image.addToShow(image.draw(pattern(20, 20), 5, 5));
    image.resizeClient(10, 10);
    constexpr uint32_t kDark = 0xff202020;
    image.setBackground(kDark);
    EXPECT_TRUE(image.toShow().empty());
    image.resizeClient(30, 30);
    EXPECT_EQ(shown(image, 30, 30), std::vector<uint32_t>(900, kDark));
}

// Drawn at any int32 position, a picture lands exactly where the plain grid says, and the
// changed rectangle is what it covers; no offset wraps.
TEST(Framebuffer, DrawingIsClippedOnceByTheKeptPart) {
    struct Case {
        const char* what;
        int pictureWidth, pictureHeight;
        int32_t x, y;
        PixelRect changed;
    };
    const Case cases[] = {
        {"inside", 7, 5, 3, 4, {3, 4, 10, 9}},
        {"over the left and top edges", 7, 5, -3, -2, {0, 0, 4, 3}},
        {"over the right and bottom edges", 7, 5, 20, 13, {20, 13, 24, 16}},
        {"larger than the image", 60, 50, -11, -7, {0, 0, 24, 16}},
        {"wholly left", 7, 5, -7, 0, {}},
        {"wholly below", 7, 5, 0, 16, {}},
        {"at the most negative position", 7, 5, kMin, kMin, {}},
        {"at the largest position", 7, 5, kMax, kMax, {}},
        {"ending past the largest position", Framebuffer::kMaxSide, 5, kMax - 10, 0, {}},
        {"the widest picture from far left",
         Framebuffer::kMaxSide,
         4,
         -Framebuffer::kMaxSide + 2,
         -1,
         {0, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Framebuffer image(kBackground);
        image.setLimit(24, 0);
        image.resizeClient(30, 16); // kept: 24 x 16
        const Picture picture = pattern(c.pictureWidth, c.pictureHeight);
        image.addToShow({}); // nothing
        EXPECT_EQ(image.draw(picture, c.x, c.y), c.changed);
        Model model(24, 16);
        model.draw(picture, c.x, c.y);
        EXPECT_EQ(shown(image, 24, 16), model.pixels);
    }
}

TEST(Framebuffer, APictureThatCannotBeDrawnIsRefusedWhenMade) {
    struct Case {
        const char* what;
        int width, height;
        std::size_t pixels;
    };
    const Case cases[] = {
        {"no pixels", 0, 0, 0},
        {"negative width", -1, 4, 0},
        {"wider than any framebuffer", Framebuffer::kMaxSide + 1, 1, Framebuffer::kMaxSide + 1},
        // 65536 x 65536 pixels: the count wraps to 0 in 32 bits.
        {"a size whose pixel count overflows 32 bits", 65536, 65536, 0},
        {"fewer pixels than its size", 4, 4, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::Data data;
        data.width = c.width;
        data.height = c.height;
        data.pixels.assign(c.pixels, kBackground);
        try {
            Picture::Data::make(std::move(data), "tiles/odd.bmp");
            ADD_FAILURE() << "made";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("cannot read the picture tiles/odd.bmp", 0),
                      0u)
                << error.what();
        }
    }
}

TEST(Framebuffer, TheRegionToShowJoinsNeighboursAndStaysSmall) {
    Framebuffer image(kBackground);
    // In no particular order: the rectangles are shown one by one, in whatever order.
    const auto take = [&image] {
        std::vector<PixelRect> shown = image.toShow();
        image.clearToShow();
        std::sort(shown.begin(), shown.end(), [](const PixelRect& a, const PixelRect& b) {
            return std::tie(a.top, a.left) < std::tie(b.top, b.left);
        });
        return shown;
    };
    image.resizeClient(819, 819);
    const Picture tile = pattern(39, 39);
    // A view drawn column by column: one rectangle.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            image.addToShow(image.draw(tile, 39 * column, 39 * row));
    EXPECT_EQ(image.toShow(), (std::vector<PixelRect>{{0, 0, 117, 156}}));
    image.clearToShow();
    // Two cells apart stay two; the same cell twice is one.
    image.addToShow(image.draw(tile, 0, 0));
    image.addToShow(image.draw(tile, 390, 390));
    image.addToShow(image.draw(tile, 0, 0));
    EXPECT_EQ(take(), (std::vector<PixelRect>{{0, 0, 39, 39}, {390, 390, 429, 429}}));
    // Scattered past a few: their bounding rectangle.
    for (int cell = 0; cell < 9; ++cell)
        image.addToShow(image.draw(tile, 78 * cell, 78 * cell));
    EXPECT_EQ(take(), (std::vector<PixelRect>{{0, 0, 663, 663}}));
    // A resize shows the whole view anew.
    image.addToShow(image.draw(tile, 0, 0));
    image.resizeClient(800, 800);
    EXPECT_TRUE(take().empty());
}

TEST(Framebuffer, CopiesTheKeptPartOfARectangle) {
    Framebuffer image(kBackground);
    image.setLimit(20, 20);
    image.resizeClient(30, 30);
    const Picture picture = pattern(20, 20);
    image.draw(picture, 0, 0);
    // From (15, 15), 10 x 10: the kept 5 x 5 corner lands at the top left, the rest untouched.
    std::vector<uint32_t> target(100, 0);
    image.copy({15, 15, 25, 25}, target.data(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t expected =
                x < 5 && y < 5
                    ? picture.data()->pixels[std::size_t(15 + y) * 20 + std::size_t(15 + x)]
                    : 0;
            ASSERT_EQ(target[std::size_t(y) * 10 + std::size_t(x)], expected) << x << ", " << y;
        }
}

} // namespace
