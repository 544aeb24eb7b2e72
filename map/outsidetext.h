// SPDX-License-Identifier: MIT
// Text from outside the program (a path, a system's message) made safe to show on a terminal and
// in a message box. Messages are UTF-8; whatever comes from outside goes in through isolated(),
// and the whole message goes out through terminalText() or boxText() as it is shown.
#pragma once

#include <string>
#include <string_view>

namespace tilemap {

// The outside text with every character that would act instead of show written as an escape:
// C0 controls and DEL as \xNN (but \t, \n, \r), C1 controls, the bidirectional controls (U+061C,
// U+200E/F, U+202A-U+202E, U+2066-U+2069) and the line and paragraph separators as \uNNNN, and
// each byte that is no part of well-formed UTF-8 as \xNN. A backslash stays as it is: Windows'
// paths are full of them.
std::string visibleText(std::string_view outside);

// visibleText() between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so that
// neither its own direction nor the text around it can reorder the other in a box.
std::string isolated(std::string_view outside);

// A whole message for standard error: visibleText() of it, without the isolates isolated() put
// in (a terminal has no use for them; any other isolate control shows as its escape).
std::string terminalText(std::string_view message);

// A whole message for a box: visibleText() of it, the isolates isolated() put in kept. Only a
// U+2068 followed by a U+2069 with no other isolate control between counts as such; the escapes
// are the terminal's, so the box and the line on standard error read alike.
std::string boxText(std::string_view message);

// UTF-16 (a Windows file name) as UTF-8; a lone surrogate, which UTF-8 cannot hold, as \uNNNN.
std::string utf8FromUtf16(std::u16string_view text);

} // namespace tilemap
