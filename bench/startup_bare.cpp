// SPDX-License-Identifier: MIT
// The least a Qt Widgets program does to show a window: one empty 435 x 389 window, ending
// after its first Paint. The editor's start-up is measured against it.
#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.resize(435, 389);
    QuitAfterFirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    const int status = QApplication::exec();
    firstPaint.report();
    return status;
}
