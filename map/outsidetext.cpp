// SPDX-License-Identifier: MIT
#include "map/outsidetext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tilemap {

namespace {

constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;
constexpr char32_t kNoCharacter = 0xffffffff; // a byte that is no part of well-formed UTF-8

// One character of UTF-8 text, or one byte that is none.
struct Decoded {
    char32_t character;
    std::size_t length;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    // The second byte's range depends on the first, which rules out overlong forms, surrogates and
    // anything past U+10FFFF (Unicode's table of well-formed sequences).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    char32_t value = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0fu;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07u;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return {kNoCharacter, 1};
    }
    if (at + length > text.size())
        return {kNoCharacter, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return {kNoCharacter, 1};
        value = (value << 6) | (next & 0x3fu);
    }
    return {value, length};
}

bool isIsolateControl(char32_t character) {
    return character >= 0x2066 && character <= 0x2069;
}

// Characters that act on the text around them, or on the terminal, instead of showing.
bool actsInsteadOfShowing(char32_t character) {
    return character < 0x20 || (character >= 0x7f && character <= 0x9f) || character == 0x061c ||
           character == 0x200e || character == 0x200f ||
           (character >= 0x2028 && character <= 0x202e) || isIsolateControl(character);
}

void appendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

void appendVisible(std::string& out, std::string_view text, std::size_t at, const Decoded& one) {
    if (one.character == kNoCharacter) {
        appendEscape(out, "\\x%02x", static_cast<unsigned char>(text[at]));
    } else if (!actsInsteadOfShowing(one.character)) {
        out.append(text.substr(at, one.length));
    } else if (one.character == '\t') {
        out += "\\t";
    } else if (one.character == '\n') {
        out += "\\n";
    } else if (one.character == '\r') {
        out += "\\r";
    } else if (one.character < 0x80) {
        appendEscape(out, "\\x%02x", static_cast<unsigned>(one.character));
    } else {
        appendEscape(out, "\\u%04x", static_cast<unsigned>(one.character));
    }
}

// Where the isolate that starts at at ends: the position of its U+2069, or npos when the next
// isolate control after it is another one (or there is none), so it is no isolate of ours.
std::size_t isolateEnd(std::string_view text, std::size_t at) {
    for (std::size_t next = at + decode(text, at).length; next < text.size();) {
        const Decoded one = decode(text, next);
        if (isIsolateControl(one.character))
            return one.character == kPopDirectionalIsolate ? next : std::string_view::npos;
        next += one.length;
    }
    return std::string_view::npos;
}

enum class Isolates { Drop, Keep };

std::string shown(std::string_view message, Isolates isolates) {
    std::string out;
    out.reserve(message.size());
    std::size_t pairEnd = std::string_view::npos;
    for (std::size_t at = 0; at < message.size();) {
        const Decoded one = decode(message, at);
        const bool ours =
            at == pairEnd || (one.character == kFirstStrongIsolate &&
                              (pairEnd = isolateEnd(message, at)) != std::string_view::npos);
        if (!ours)
            appendVisible(out, message, at, one);
        else if (isolates == Isolates::Keep)
            out.append(message.substr(at, one.length));
        at += one.length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xc0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3f));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xe0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (character & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (character & 0x3f));
    }
}

} // namespace

std::string visibleText(std::string_view outside) {
    std::string out;
    out.reserve(outside.size());
    for (std::size_t at = 0; at < outside.size();) {
        const Decoded one = decode(outside, at);
        appendVisible(out, outside, at, one);
        at += one.length;
    }
    return out;
}

std::string isolated(std::string_view outside) {
    return "\u2068" + visibleText(outside) + "\u2069";
}

std::string terminalText(std::string_view message) {
    return shown(message, Isolates::Drop);
}

// Escapes rather than control pictures (U+2400-U+2421): those cover C0 and DEL only, not C1 or
// the bidirectional controls, and the box then reads as the line on standard error does.
std::string boxText(std::string_view message) {
    return shown(message, Isolates::Keep);
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        const bool high = unit >= 0xd800 && unit <= 0xdbff;
        const bool low = unit >= 0xdc00 && unit <= 0xdfff;
        if (high && at + 1 < text.size() && text[at + 1] >= 0xdc00 && text[at + 1] <= 0xdfff) {
            appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xd800) << 10) +
                                (char32_t{text[at + 1]} - 0xdc00));
            ++at;
        } else if (high || low) {
            appendEscape(out, "\\u%04x", unit);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace tilemap
