// SPDX-License-Identifier: MIT
// The editor as it starts, map window and palette, ending after the map window's first Paint.
#include "firstpaint.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/application.h"
#include "winlayer/qt/native_p.h"

#include <QWidget>

int main(int argc, char** argv) {
    winlayer::Application application(argc, argv);
    Form2 palette;
    Form1 mapWindow(palette);
    QuitAfterFirstPaint firstPaint;
    winlayer::qt::clientArea(mapWindow)->installEventFilter(&firstPaint);
    const int status = application.run(mapWindow);
    firstPaint.report();
    return status;
}
