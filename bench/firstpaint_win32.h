// SPDX-License-Identifier: MIT
// The Windows start-up benchmarks' end: once the watched window has handled its first WM_PAINT,
// the program reports when that was (wall clock, microseconds since the Unix epoch, so that a
// script can subtract its own start time) and its peak working set, and ends.
#pragma once

#include <windows.h>

#include <psapi.h>

#include <cstdint>
#include <cstdio>

// Posted by the first WM_PAINT: it is handled once that paint is over.
constexpr UINT kFirstPaintDone = WM_APP + 0x300;

inline long long nowMicroseconds() {
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    const auto ticks =
        static_cast<long long>(uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime);
    // FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
    return ticks / 10 - 11644473600LL * 1000000;
}

inline void reportFirstPaint() {
    const long long end = nowMicroseconds();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    std::printf("first_paint_us=%lld peak_rss_kib=%llu\n", end,
                static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024));
    std::fflush(stdout);
}
