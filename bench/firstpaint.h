// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <cstring>
#include <ctime>

// Ends a start-up benchmark program once the widget it watches has handled its first Paint, and
// reports when that was (wall clock, microseconds since the epoch, so that a script can subtract
// its own start time) and the process's peak resident memory.
class QuitAfterFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || mPaintEnd != 0)
            return QObject::eventFilter(watched, event);
        // Handled here, so the time taken is that of the end of the widget's own Paint.
        watched->removeEventFilter(this);
        watched->event(event);
        mPaintEnd = nowMicroseconds();
        // exit, not quit: quit asks every window to close, and the palette refuses.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return true;
    }

    // One line for the script: first_paint_us=<time> peak_rss_kib=<VmHWM>.
    void report() const {
        std::printf("first_paint_us=%lld peak_rss_kib=%ld\n", mPaintEnd, peakResidentKib());
    }

private:
    static long long nowMicroseconds() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }

    static long peakResidentKib() {
        std::FILE* status = std::fopen("/proc/self/status", "r");
        if (!status)
            return -1;
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kib = std::strtol(line + 6, nullptr, 10);
        std::fclose(status);
        return kib;
    }

    long long mPaintEnd = 0;
};
