// SPDX-License-Identifier: MIT
#pragma once

#include "support/editordriver.h"

#include <QImage>

// For the Qt-only tests: an image's pixels, in the drivers' terms.
Pixels pixelsOf(const QImage& image);
