// SPDX-License-Identifier: MIT
// The Qt scroll bars behind the scroll-bar helper: for the Qt window tests only.
#pragma once

#include "sorvane/sorvane.h"

class QScrollBar;

// The bars; null until the axis has one.
QScrollBar* horizontalBar(const Sorvane& helper);
QScrollBar* verticalBar(const Sorvane& helper);
