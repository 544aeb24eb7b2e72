// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

namespace winlayer {

class Form;

struct Bounds {
    int left = 0; // client pixels
    int top = 0;
    int width = 0;
    int height = 0;
};

// A text label on a form: its caption wraps at word boundaries within its bounds, in the standard
// font or, where that would not fit, the largest smaller size that does. Defined once
// (winlayer/label.cpp) over the backend's half, Label::Native (winlayer/backend.h).
class Label {
public:
    Label(Form& form, Bounds bounds, const std::string& caption);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    std::string caption() const;
    void setCaption(const std::string& caption);
    // Tells assistive technology that labeller's caption names what this label shows (a number
    // under its heading, say).
    void setLabelledBy(const Label& labeller);

    // The backend's label (winlayer/backend.h).
    class Native;
    Native& native() const { return *mNative; }

private:
    std::unique_ptr<Native> mNative;
};

} // namespace winlayer
