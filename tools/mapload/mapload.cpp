// SPDX-License-Identifier: MIT
// Loads a map file the way the editor does, without any window, and reports the outcome and the
// process's peak resident memory, so scripts can check what reading a file costs.
#include "map/mapfile.h"
#include "map/outsidetext.h"
#include "map/tilemap.h"

#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mapload MAPFILE\n");
        return 2;
    }
    tilemap::TileMap map;
    int status = 0;
    try {
        tilemap::loadMapFile(map, argv[1]);
        std::printf("loaded\n");
    } catch (const tilemap::MapFileError& error) {
        std::printf("error: %s\n", tilemap::terminalText(error.what()).c_str());
        status = 1;
    }
    std::printf("peak RSS: %ld KiB\n", peakResidentKiB());
    return status;
}
