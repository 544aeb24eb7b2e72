// SPDX-License-Identifier: MIT
// The Qt button behind a tile button: for the Qt window tests only.
#pragma once

#include "plinket/plinket.h"

class QAbstractButton;

QAbstractButton* buttonWidget(const Plinket& button);
