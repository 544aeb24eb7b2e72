// SPDX-License-Identifier: MIT
#include "winlayer/runtime_p.h"

#include "winlayer/testhooks.h"

#include <algorithm>
#include <stdexcept>

namespace winlayer::detail {
namespace {
// The one static of the layer's shared part: where the Application's runtime is. Each backend
// keeps about six more of its own: caches (decoded pictures, fonts, registered window classes),
// values worked out once for the process (the screen's scale, the program's name for Qt), the
// start-up message handler and the one open notice.
Runtime* gRuntime = nullptr;
} // namespace

Runtime::Runtime() {
    if (gRuntime)
        throw std::logic_error("a program has one Application object");
    gRuntime = this;
}

Runtime::~Runtime() {
    gRuntime = nullptr;
}

Runtime* runtime() {
    return gRuntime;
}

void addForm(Form& form) {
    if (!gRuntime)
        throw std::logic_error("a form needs the Application to be created first");
    gRuntime->forms.push_back(&form);
}

void removeForm(Form& form) noexcept {
    if (!gRuntime)
        return;
    auto& forms = gRuntime->forms;
    forms.erase(std::remove(forms.begin(), forms.end(), &form), forms.end());
}

} // namespace winlayer::detail

namespace winlayer::test {

void setDrawObserver(DrawObserver observer) {
    if (detail::Runtime* runtime = detail::runtime())
        runtime->drawObserver = std::move(observer);
}

void setProgramDirectory(std::filesystem::path directory) {
    if (detail::Runtime* runtime = detail::runtime())
        runtime->programDirectory = std::move(directory);
}

} // namespace winlayer::test
