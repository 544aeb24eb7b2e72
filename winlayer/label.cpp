// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/backend.h"

namespace winlayer {

// Each call passes straight to the native label the driver makes at construction, with no state
// kept here, so makeLabel must never return null.
Label::Label(Form& form, Bounds bounds, const std::string& caption)
    : mNative(detail::driver.makeLabel(form, bounds, caption)) {}

// Defined here, not in the header, because unique_ptr can delete Native only where its type is
// complete.
Label::~Label() = default;

std::string Label::caption() const {
    return mNative->caption();
}

void Label::setCaption(const std::string& caption) {
    mNative->setCaption(caption);
}

void Label::setLabelledBy(const Label& labeller) {
    mNative->setLabelledBy(*labeller.mNative);
}

} // namespace winlayer
