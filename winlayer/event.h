// SPDX-License-Identifier: MIT
#pragma once

#include "winlayer/handler.h"

#include <functional>
#include <utility>

namespace winlayer {

// An event of a control: at most one handler, run through the one handler runner when raised.
template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    void connect(Handler handler) { mHandler = std::move(handler); }

    void raise(Args... args) const {
        if (mHandler)
            runHandlerReportingFailure([&] { mHandler(args...); });
    }

private:
    Handler mHandler;
};

} // namespace winlayer
