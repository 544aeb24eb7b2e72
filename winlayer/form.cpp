// SPDX-License-Identifier: MIT
#include "winlayer/form.h"

#include "winlayer/backend.h"
#include "winlayer/handler.h"
#include "winlayer/runtime_p.h"

#include <algorithm>
#include <vector>

namespace winlayer {

std::optional<std::string> Form::load() {
    // The flag goes up before onLoad runs and is never lowered, so a show() or load() made inside
    // the handler, or after an unload, does not run Load again.
    if (mLoadStarted)
        return std::nullopt;
    mLoadStarted = true;
    // Set ahead of the handler, so mainWindow() can already find this form during its own onLoad;
    // a failing handler leaves it loaded.
    mLoaded = true;
    return runHandlerReturningFailure([this] { onLoad(); });
}

void Form::show() {
    if (!mLoadStarted) {
        // A failed Load is reported but does not stop the window from being shown.
        if (const auto failure = load())
            reportError(Severity::Notice, *failure);
    }
    // An owned window comes up only after its owner: a Wayland window can name its parent only
    // once the parent is on screen, and an X window manager takes a transient for its owner's
    // only if the owner is already mapped (otherwise it stacks it like any other window).
    Form* const mainWindow = owner();
    // The form is only marked here; the owner's own show() finds the mark below and calls show()
    // again.
    if (mainWindow && !mainWindow->windowShown()) {
        mShowWithOwner = true;
        return;
    }
    mShowWithOwner = false;
    showWindow();
    if (const detail::Runtime* runtime = detail::runtime()) {
        // Walks a copy, so a form added to or removed from the runtime's list meanwhile does not
        // invalidate the loop.
        for (Form* form : std::vector<Form*>(runtime->forms))
            if (form->mShowWithOwner && form->owner() == this)
                form->show();
    }
}

void Form::unload() {
    mShowWithOwner = false;
    // Lets closeRequested() accept the close even with UserClose::Ignored, so it must stay set
    // throughout closeWindow().
    mUnloading = true;
    closeWindow();
    mUnloading = false;
}

Form* Form::mainWindow() {
    const detail::Runtime* runtime = detail::runtime();
    if (!runtime)
        return nullptr;
    for (Form* form : runtime->forms)
        if (form->isLoaded() && form->mDefinition.frame == Frame::Sizable)
            return form;
    return nullptr;
}

Form* Form::owner() const {
    Form* const main = mainWindow();
    return mStacking == Stacking::AboveMainWindow && main != this ? main : nullptr;
}

bool Form::closeRequested() {
    // Already unloaded: the window may close, and Unload does not run a second time.
    if (!mLoaded)
        return true;
    if (mDefinition.userClose == UserClose::Ignored && !mUnloading)
        return false;
    // A failure in onUnload is reported and the form still unloads.
    runHandlerReportingFailure([this] { onUnload(); });
    finishUnload();
    return true;
}

void Form::finishUnload() {
    mLoaded = false;
    const detail::Runtime* runtime = detail::runtime();
    if (!runtime)
        return;
    // Counts loaded forms, shown or not: with two loaded, closing one keeps the loop running and
    // closing the other ends it with status 0.
    const bool anyLoaded = std::any_of(runtime->forms.begin(), runtime->forms.end(),
                                       [](const Form* form) { return form->isLoaded(); });
    if (!anyLoaded)
        detail::driver.quitEvents(0);
}

Form::Form(const FormDefinition& definition)
    : mDefinition(definition)
    , mNative(detail::driver.makeForm(*this, definition)) {
    // Registered last, so if makeForm throws, the list holds no half-made form.
    detail::addForm(*this);
}

Form::~Form() {
    // Runs before mNative is destroyed, so finishDrawing() cannot reach a form whose native half
    // is gone.
    detail::removeForm(*this);
}

void Form::showWindow() {
    mNative->showWindow(owner());
}

void Form::closeWindow() {
    mNative->closeWindow();
}

bool Form::windowShown() const {
    return mNative->windowShown();
}

double Form::clientWidth() const {
    return mNative->clientWidth();
}

double Form::clientHeight() const {
    return mNative->clientHeight();
}

void Form::drawOnClient(const Picture& picture, int32_t x, int32_t y) {
    mNative->drawOnClient(picture, x, y);
}

void Form::drawPicture(const Picture& picture, int32_t x, int32_t y) {
    // The observer gets the position as asked for, before any clipping.
    if (const detail::Runtime* runtime = detail::runtime(); runtime && runtime->drawObserver)
        runtime->drawObserver(*this, picture, x, y);
    drawOnClient(picture, x, y);
}

namespace detail {

void finishDrawing(bool handlerFailed) {
    const Runtime* current = runtime();
    if (!current)
        return;
    // Goes through every form, since a handler may have drawn on forms other than its own.
    for (Form* form : current->forms)
        form->native().finishDrawing(handlerFailed);
}

} // namespace detail
} // namespace winlayer
