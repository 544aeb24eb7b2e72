// SPDX-License-Identifier: MIT
// The window tests on Qt: the shared fixture, and the Qt widgets behind the forms for the tests
// that look at Qt itself.
#pragma once

#include "plinket/qt/plinket_p.h"
#include "sorvane/qt/sorvane_p.h"
#include "support/windowtest.h"
#include "winlayer/qt/native_p.h"

#include "qtdriver.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
