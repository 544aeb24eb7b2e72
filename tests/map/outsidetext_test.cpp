// SPDX-License-Identifier: MIT
#include "map/outsidetext.h"

#include <gtest/gtest.h>

#include <string>

using namespace tilemap;

namespace {

// Pins down how text from outside the program is shown: control characters, direction controls and
// ill-formed bytes come out as backslash escapes. visibleText() is tried alone, then
// terminalText() and boxText() on whole messages in which isolated() marks the foreign part, and
// last utf8FromUtf16(), whose result passes through the same chain. The two constants are the
// marks around such a part, which one output drops and the other keeps.
const std::string kIsolate = "\u2068";
const std::string kPop = "\u2069";

TEST(VisibleText, EscapesWhatWouldActInsteadOfShowing) {
    const struct {
        std::string outside;
        std::string shown;
    } cases[] = {
        {"/home/ann/maps \u00e9t\u00e9/\U0001f5fa C:\\Maps",
         "/home/ann/maps \u00e9t\u00e9/\U0001f5fa C:\\Maps"},
        // A title for the terminal, a cleared screen, a forged line, a bell and a backspace.
        {"a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
        {"\x1b[2J\rtilemap-editor: fine\n\x08\t", "\\x1b[2J\\rtilemap-editor: fine\\n\\x08\\t"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x1f\x7f", "\\x1f\\x7f"},
        {"\u0080\u0085\u009b\u009f\u00a0", "\\u0080\\u0085\\u009b\\u009f\u00a0"},
        {"ab\u202ecd", "ab\\u202ecd"},
        {"\u202a\u202b\u202c\u202d", "\\u202a\\u202b\\u202c\\u202d"},
        {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
        {"\u200e\u200f\u061c\u2028\u2029", "\\u200e\\u200f\\u061c\\u2028\\u2029"},
        {"\u200d\u2065\u206a", "\u200d\u2065\u206a"},
        // Bytes that are no UTF-8: a Latin-1 name, a cut sequence, overlong forms, a surrogate and
        // a character past U+10FFFF, each byte on its own.
        {"maps \xe9t\xe9 \xff", "maps \\xe9t\\xe9 \\xff"},
        {"\xe2\x80", "\\xe2\\x80"},
        {"\xe2\x80z", "\\xe2\\x80z"},
        {"\xc0\xaf\xc1\xbf", "\\xc0\\xaf\\xc1\\xbf"},
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80\xf5", "\\xf4\\x90\\x80\\x80\\xf5"},
        {"\x80\xbf", "\\x80\\xbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(visibleText(c.outside), c.shown);
    }
}

TEST(ShownText, TheTerminalDropsTheIsolatesAndTheBoxKeepsThem) {
    const struct {
        const char* name;
        std::string message;
        std::string terminal;
        std::string box;
    } cases[] = {
        {"an isolated path", "cannot open " + isolated("/m/\u202e\n.txt") + " for reading: no",
         "cannot open /m/\\u202e\\n.txt for reading: no",
         "cannot open " + kIsolate + "/m/\\u202e\\n.txt" + kPop + " for reading: no"},
        {"two of them", isolated("a") + " and " + isolated("b\tc"), "a and b\\tc",
         kIsolate + "a" + kPop + " and " + kIsolate + "b\\tc" + kPop},
        {"controls of a system's reason outside the path", isolated("p") + ": bad\r\nthing\u202e",
         "p: bad\\r\\nthing\\u202e", kIsolate + "p" + kPop + ": bad\\r\\nthing\\u202e"},
        {"a pop with no isolate, and an isolate never closed", "a" + kPop + "b" + kIsolate + "c",
         "a\\u2069b\\u2068c", "a\\u2069b\\u2068c"},
        {"an isolate whose next isolate control is another one", kIsolate + "a\u2066b" + kPop,
         "\\u2068a\\u2066b\\u2069", "\\u2068a\\u2066b\\u2069"},
        {"an empty isolate", isolated(""), "", kIsolate + kPop},
        {"ill-formed bytes outside any isolate", "at \xff\xfe", "at \\xff\\xfe", "at \\xff\\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalText(c.message), c.terminal);
        EXPECT_EQ(boxText(c.message), c.box);
    }
}

// A proper surrogate pair, such as the one for U+1F5FA, becomes one character.
TEST(Utf8FromUtf16, WritesLoneSurrogatesAsEscapes) {
    EXPECT_EQ(utf8FromUtf16(u"C:\\Karten \u00e9\U0001f5fa"), "C:\\Karten \u00e9\U0001f5fa");
    // The literal is split because b is a hex digit and would lengthen the escape before it. That
    // b also parts the two halves, so neither finds its partner.
    EXPECT_EQ(utf8FromUtf16(u"a\xd800"
                            u"b\xdc00"),
              "a\\ud800b\\udc00");
    // A high half at the very end, with no unit after it to look at.
    EXPECT_EQ(utf8FromUtf16(std::u16string{u'\xd83d'}), "\\ud83d");
    // What it makes goes on through isolated(), which keeps the escapes as they are.
    EXPECT_EQ(terminalText(isolated(utf8FromUtf16(u"\x202e\x1b"))), "\\u202e\\x1b");
}

} // namespace
