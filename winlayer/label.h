// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

class QLabel;

namespace winlayer {

class Form;

struct Bounds {
    int left = 0; // client pixels
    int top = 0;
    int width = 0;
    int height = 0;
};

// A text label on a form: its caption wraps at word boundaries within its bounds, in the standard
// font or, where that would not fit, the largest smaller size that does.
class Label {
public:
    Label(Form& form, Bounds bounds, const std::string& caption);
    ~Label();

    std::string caption() const;
    void setCaption(const std::string& caption);

    QLabel* widget() const { return mWidget.get(); }

private:
    std::unique_ptr<QLabel> mWidget;
};

} // namespace winlayer
