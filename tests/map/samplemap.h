// SPDX-License-Identifier: MIT
#pragma once

#include "map/geometry.h"

#include <array>
#include <string_view>

namespace tilemap::test {

// An island that uses every tile. It is symmetric in neither direction, so a map read or
// written with rows and columns swapped does not match it.
inline constexpr std::array<std::string_view, kMapCells> kSampleRows = {
    "GGGGGGGGGGGGGGGGGGGGG", //
    "GGGGGGGGGGGGGGGGGHGGG", //
    "GGG@@@@@@@@@@@@@@@GGG", //
    "GG@@AAAAAAAAAAAAA@@GG", //
    "GG@AABAAAAFAAAABAA@GG", //
    "GG@AAFAAAAFAAAAFAA@GG", //
    "GG@CCECCCCDCCCCECC@GG", //
    "GG@AAAAAAAFAAAAAAA@GG", //
    "GG@AABAAAAFAAABAAA@GG", //
    "GG@AAFAAAAFAAAFAAA@GG", //
    "GG@CCECCCCDCCCECCC@GG", //
    "GG@AAAAAAAFAAAAAAA@GG", //
    "GG@AAAABAAFAABAAAA@GG", //
    "GG@AAAAFAAFAAFAAAA@GG", //
    "GG@CCCCECCECCECCCC@GG", //
    "GG@AAAAAAAAAAAAAAA@GG", //
    "GG@@AAAAAAAAAAAAA@@GG", //
    "GGG@@@@@@@@@@@@@@@GGG", //
    "GHGGGGGGGGGGGGGGGGGGG", //
    "GGGGGGGGGGGGGGGGGGGHG", //
    "GGGGGGGGGGGGGGGGGGGGG", //
};

} // namespace tilemap::test
