// SPDX-License-Identifier: MIT
#pragma once

// Resource numbers of the tile pictures in the Windows program: tile t (0 to 8) is
// kTileBitmapFirst + t, its greyed copy kGreyedTileBitmapFirst + t. Read by windres too, so
// plain defines.
#define kTileBitmapFirst 100
#define kGreyedTileBitmapFirst 200
