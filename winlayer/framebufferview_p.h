// SPDX-License-Identifier: MIT
// When a client area that keeps an image of what is drawn on it shows that image: the same rule
// on every backend. Not for forms or controls.
#pragma once

#include "winlayer/framebuffer_p.h"

#include <cstdint>
#include <utility>

namespace winlayer::detail {

// A client area's framebuffer, whether the form's Paint is running, whether a handler drew, and
// whether the framebuffer is incomplete: a handler failed part-way through drawing, so the image
// lacks what it did not get to. The next handler that draws successfully asks for the whole view
// again (running Paint), so a mended cell brings back the rest of the view; a successful Paint
// makes it complete.
class FramebufferView {
public:
    enum class Show {
        Nothing, // Paint is running and shows what it draws itself
        Drawn,   // what the handlers drew outside Paint, if anything
        Whole    // the whole view, asked for again from Paint
    };

    explicit FramebufferView(uint32_t background, AllocatePixels allocate = {})
        : mImage(background, std::move(allocate)) {}

    Framebuffer& image() { return mImage; }
    const Framebuffer& image() const { return mImage; }

    bool inPaint() const { return mInPaint; }
    void setInPaint(bool inPaint) { mInPaint = inPaint; }

    // Draws into the framebuffer; outside Paint, what changed is to be shown when the outermost
    // handler returns.
    void draw(const Picture& picture, int32_t x, int32_t y) {
        const PixelRect drawn = mImage.draw(picture, x, y);
        // A picture wholly outside the kept part is no drawing: nothing to show, nothing mended.
        if (drawn.isEmpty())
            return;
        mDrewInHandler = true;
        if (!mInPaint)
            mImage.addToShow(drawn);
    }

    // After the outermost handler: what is to be shown now.
    Show finishHandler(bool handlerFailed) {
        const bool drew = mDrewInHandler;
        mDrewInHandler = false;
        if (mInPaint) {
            mIncomplete = handlerFailed;
            return Show::Nothing;
        }
        if (handlerFailed && drew)
            mIncomplete = true;
        // Once something new is drawn over an incomplete view (a bad cell painted over, say), the
        // whole view is asked for again.
        return !handlerFailed && drew && mIncomplete ? Show::Whole : Show::Drawn;
    }

private:
    Framebuffer mImage;
    bool mInPaint = false;
    bool mDrewInHandler = false;
    bool mIncomplete = false;
};

} // namespace winlayer::detail
