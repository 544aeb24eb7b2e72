// SPDX-License-Identifier: MIT
// What the tile button is on every backend: its settings by DISPID.
#include "plinket/plinket.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void unknownSetting(int32_t dispid) {
    std::ostringstream text;
    text << "the tile button has no setting with DISPID 0x" << std::hex << dispid;
    throw std::invalid_argument(text.str());
}

} // namespace

void Plinket::setSetting(int32_t dispid, int32_t value) {
    if (dispid != kBorderStyle && dispid != kHotBorderStyle)
        unknownSetting(dispid);
    if (value < Flat || value > Selected)
        throw std::invalid_argument("a tile button's border style runs from 0 to 3, not " +
                                    std::to_string(value));
    if (dispid == kBorderStyle)
        setBorderStyles(value, hotBorderStyle());
    else
        setBorderStyles(borderStyle(), value);
}

int32_t Plinket::setting(int32_t dispid) const {
    if (dispid == kBorderStyle)
        return borderStyle();
    if (dispid == kHotBorderStyle)
        return hotBorderStyle();
    unknownSetting(dispid);
}
