// SPDX-License-Identifier: MIT
// The tile button as assistive technology sees it: the system's standard object for the window
// (the name from the window text, the state, the place, the focus), announced as a push button.
// The standard object knows the system's own button class, not ours made from it (Wine's knows
// none and calls every window a client area), so the role is given here and the rest is the
// standard object's.
#include "plinket/win32/accessible_p.h"

#include "winlayer/win32/messages_p.h"
#include "winlayer/win32/native_p.h"

#include <oleacc.h>
#include <utility>

namespace plinket::detail {

LRESULT accessibleObject(HWND window, WPARAM wParam, LPARAM lParam) {
    if (winlayer::detail::askedObject(lParam) != OBJID_CLIENT)
        return 0;
    winlayer::detail::AccessibleAnswers answers;
    answers.role = ROLE_SYSTEM_PUSHBUTTON;
    // Which tile is selected is the button's alone; the other bits are the system's. The object
    // asks the window rather than holding the button, which a client may outlive.
    answers.state = [window](LONG state) {
        return ::SendMessageW(window, winlayer::detail::kIsSelected, 0, 0)
                   ? state | STATE_SYSTEM_CHECKED
                   : state;
    };
    return winlayer::detail::accessibleObject(window, wParam, OBJID_CLIENT, std::move(answers));
}

} // namespace plinket::detail
