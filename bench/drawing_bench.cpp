// SPDX-License-Identifier: MIT
// Times the map window's drawing, cell painting and map loading on the real forms, each beside
// the cheapest thing the machine could do instead (a plain copy of the same bytes), and prints
// their ratios against the targets. The same program on both backends: the windows are driven
// through the test driver (tests/support/driver.h), so it runs on Linux and, cross-built, under
// Wine. Each round runs every case once in a new random order; a ratio is the median of the
// rounds' ratios, so that a slow moment of the machine falls on both sides of it.
//
//   drawing_bench [--quick] [--rounds=N] [--filter=TEXT[,TEXT...]]   (cases naming any TEXT)
#include "map/geometry.h"
#include "map/tileset.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "support/driver.h"
#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"
#include "winlayer/testhooks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTile = tilemap::kTileSize;
constexpr std::size_t kTilePixels = std::size_t(kTile) * kTile;
// Repaints posted meanwhile are let through this often, outside the timed part.
constexpr int kEventBatch = 256;

using Clock = std::chrono::steady_clock;

// The two forms, started as the program starts them, on a map file of their own.
class Editor {
public:
    Editor() {
        std::ofstream(mapPath(), std::ios::binary)
            << tilemap::test::crLf(tilemap::test::patternRows());
        winlayer::test::setProgramDirectory(mFolder.path());
        mPalette = std::make_unique<Form2>();
        mForm = std::make_unique<Form1>(*mPalette);
        if (const auto failure = mForm->load()) {
            std::fprintf(stderr, "drawing_bench: %s\n", failure->c_str());
            std::exit(1);
        }
        mForm->show();
        driver::settle();
    }
    ~Editor() { winlayer::test::setProgramDirectory({}); }

    Form1& form() { return *mForm; }
    Form1Probe probe() { return Form1Probe{*mForm}; }
    std::string mapPath() const { return (mFolder.path() / "MyMap.txt").string(); }

    // Gives the client area a size, as a user's resize does; returns what it got if that differs.
    std::string resizeClient(int width, int height) {
        driver::resizeClient(*mForm, width, height);
        const int gotWidth = int(mForm->clientWidth()), gotHeight = int(mForm->clientHeight());
        if (gotWidth == width && gotHeight == height)
            return {};
        return "client " + std::to_string(gotWidth) + "x" + std::to_string(gotHeight);
    }

private:
    TempDir mFolder;
    std::unique_ptr<Form2> mPalette;
    std::unique_ptr<Form1> mForm;
};

// The cell of a painting drag's move (0, 1, ...): the drag goes through every whole cell in the
// 435 x 389 client, row by row, each row the other way from the one before, then again.
std::pair<int, int> paintCell(std::size_t move) {
    static const std::vector<std::pair<int, int>> cells = [] {
        std::vector<std::pair<int, int>> path;
        for (int row = 0; row < 389 / kTile; ++row)
            for (int step = 0; step < 435 / kTile; ++step)
                path.emplace_back(row % 2 ? 435 / kTile - 1 - step : step, row);
        return path;
    }();
    return cells[move % cells.size()];
}

// Nine pictures, one a tile, and an image to copy them into as wide as the framebuffer is once
// the whole map has been in view (it only grows): where a row lands decides how fast it is
// copied, so the copy goes into memory of the same shape, its own or one given.
class RawTiles {
public:
    explicit RawTiles(int tiles, uint32_t* target = nullptr, int stride = tilemap::kMapPixels)
        : mTiles(tiles)
        , mStride(std::size_t(stride))
        , mPixels(std::size_t(tilemap::kTileCount) * kTilePixels)
        , mOwnTarget(target ? 0 : mStride * std::size_t(tilemap::kMapPixels), 0)
        , mTarget(target ? target : mOwnTarget.data()) {
        for (std::size_t i = 0; i < mPixels.size(); ++i)
            mPixels[i] = uint32_t(i * 7);
    }

    // Each cell's picture (the map's tile there), at its place in a view rows tiles high, column
    // by column as DrawMap draws them, clipped to width x height as the framebuffer clips.
    void copy(const tilemap::TileMap& map, int rows, int width, int height) {
        for (int tile = 0; tile < mTiles; ++tile) {
            const int column = tile / rows, row = tile % rows;
            const std::size_t picture = std::size_t(map.cell(column, row));
            copyTile(mPixels.data() + picture * kTilePixels, column, row, width, height);
        }
        sink = mTarget[mStride + 1];
    }

    // One tile into the next cell of the painting path, as each painting move draws one.
    void copyAlongPath() {
        const auto [column, row] = paintCell(mNext++);
        copyTile(mPixels.data(), column, row, tilemap::kMapPixels, tilemap::kMapPixels);
        sink = mTarget[mStride + 1];
    }

    static inline volatile uint32_t sink = 0;

private:
    void copyTile(const uint32_t* source, int column, int row, int width, int height) {
        const int across = std::min(kTile, width - kTile * column);
        const int down = std::min(kTile, height - kTile * row);
        if (across <= 0 || down <= 0)
            return;
        uint32_t* line = mTarget + std::size_t(kTile * row) * mStride + std::size_t(kTile * column);
        if (across == kTile) { // a whole row: a copy of known size, as the framebuffer's
            for (int y = 0; y < down; ++y, line += mStride, source += kTile)
                std::memcpy(line, source, kTile * sizeof(uint32_t));
            return;
        }
        for (int y = 0; y < down; ++y, line += mStride, source += kTile)
            std::memcpy(line, source, std::size_t(across) * sizeof(uint32_t));
    }

    int mTiles;
    std::size_t mStride;
    std::size_t mNext = 0;
    std::vector<uint32_t> mPixels;
    std::vector<uint32_t> mOwnTarget;
    uint32_t* mTarget;
};

// One thing timed: set up (not timed), then run iterations times.
struct Case {
    Case(std::string caseName, std::function<std::string()> setUp,
         std::function<void(int iterations)> body)
        : name(std::move(caseName))
        , prepare(std::move(setUp))
        , run(std::move(body)) {}

    std::string name;
    std::function<std::string()> prepare; // returns a note to print, if any
    std::function<void(int iterations)> run;
    std::vector<double> nanoseconds; // per iteration, one for each round
    int iterations = 0;
    std::string note;
};

struct Ratio {
    const char* what;
    const char* measured;
    const char* limit;
    double target; // 0: no target, shown for information
};

const Ratio kRatios[] = {
    {"DrawMap, 441 tiles / raw copy", "DrawMap/441", "RawCopy/441", 1.15},
    {"DrawMap, 143 tiles / raw copy", "DrawMap/143", "RawCopy/143", 1.15},
    {"one painted cell / raw copy of a tile", "PaintCell", "RawCopy/1", 1.5},
    {"showing the client / platform's blit", "ShowClient", "ShowBlit", 1.0},
    {"a second bare window / the first", "ShowBlitAgain", "ShowBlit", 0},
    {"LoadMapFile / fopen+fread+fclose", "LoadMapFile", "ReadFile", 0},
    {"DrawMap 0x0 / 819x819", "DrawMapSize/0x0", "DrawMapSize/819x819", 0},
    {"DrawMap 435x389 / 819x819", "DrawMapSize/435x389", "DrawMapSize/819x819", 0},
    {"DrawMap 1600x1200 / 819x819", "DrawMapSize/1600x1200", "DrawMapSize/819x819", 0},
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs what is not to be timed, adding its time to paused.
void untimed(std::chrono::nanoseconds& paused, const std::function<void()>& action) {
    const Clock::time_point start = Clock::now();
    action();
    paused += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
}

// Runs iterations in batches, letting the window system's queue through between them; run, if
// given, runs each batch, and after, if given, follows each outside the timed part.
void inBatches(int iterations, const std::function<void()>& once, std::chrono::nanoseconds& paused,
               const std::function<void(const std::function<void()>&)>& run = {},
               const std::function<void()>& after = {}) {
    for (int done = 0; done < iterations;) {
        const int batch = std::min(kEventBatch, iterations - done);
        const std::function<void()> all = [&] {
            for (int i = 0; i < batch; ++i)
                once();
        };
        if (run)
            run(all);
        else
            all();
        done += batch;
        untimed(paused, [&after] {
            if (after)
                after();
            driver::settle();
        });
    }
}

// The same, each batch inside one event handler, as if one event had drawn it all; only the
// drawing is timed. What was drawn is shown when the handler returns (Win32) or at the next paint
// (Qt): showing is timed on its own, alike on both (ShowClient), and what the user sees end to
// end is bench/pointer.sh's.
void inOneHandler(int iterations, const std::function<void()>& once,
                  std::chrono::nanoseconds& paused) {
    inBatches(iterations, once, paused, [&paused](const std::function<void()>& batch) {
        Clock::time_point drawn;
        if (const auto failure = winlayer::runHandlerReturningFailure([&] {
                batch();
                drawn = Clock::now();
            }))
            std::fprintf(stderr, "drawing_bench: %s\n", failure->c_str());
        paused += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - drawn);
    });
}

std::vector<Case> makeCases(Editor& editor, std::chrono::nanoseconds& paused) {
    std::vector<Case> cases;
    const auto drawMap = [&editor, &paused](const char* name, int width, int height) {
        return Case{name, [&editor, width, height] { return editor.resizeClient(width, height); },
                    [&editor, &paused](int iterations) {
                        const Form1Probe probe = editor.probe();
                        inOneHandler(
                            iterations, [&probe] { probe.drawMap(); }, paused);
                    }};
    };
    const auto rawCopy = [&editor](const char* name, int tiles, int rows, int width, int height) {
        auto raw = std::make_shared<RawTiles>(tiles);
        auto map = std::make_shared<tilemap::TileMap>(editor.probe().map());
        return Case{name, [] { return std::string(); },
                    [raw, map, rows, width, height](int iterations) {
                        for (int i = 0; i < iterations; ++i)
                            raw->copy(*map, rows, width, height);
                    }};
    };
    cases.push_back(drawMap("DrawMap/441", 900, 900));
    cases.push_back(rawCopy("RawCopy/441", 441, 21, 900, 900));
    cases.push_back(drawMap("DrawMap/143", 435, 389));
    cases.push_back(rawCopy("RawCopy/143", 143, 11, 435, 389));
    // A move into a new cell while painting, each its own handler: the label is read, the cell
    // stored and one picture drawn. The pointer goes along the painting path, so every move paints,
    // each into another cell.
    cases.push_back(Case{"PaintCell",
                         [&editor] {
                             const std::string note = editor.resizeClient(435, 389);
                             editor.probe().move(10, 10, winlayer::LeftButton);
                             return note;
                         },
                         [&editor, &paused](int iterations) {
                             const Form1Probe probe = editor.probe();
                             probe.painting() = true;
                             std::size_t move = 0;
                             inOneHandler(
                                 iterations,
                                 [&] {
                                     const auto [column, row] = paintCell(move++);
                                     probe.move(kTile * column + 19, kTile * row + 19,
                                                winlayer::LeftButton);
                                 },
                                 paused);
                             probe.painting() = false;
                         }});
    // The limit for a painted cell copies into a bare window's image and shows it after each
    // batch, as the map window shows its own: a copy into memory that nothing reads stays in the
    // processor's caches, the program's does not (under Wine about a quarter faster).
    using SharedBlit = std::shared_ptr<std::unique_ptr<driver::BlitWindow>>;
    const auto blitMaker = [](const SharedBlit& window) {
        return [window] {
            if (!*window)
                *window = std::make_unique<driver::BlitWindow>(435, 389, tilemap::kMapPixels,
                                                               tilemap::kMapPixels);
            return std::string();
        };
    };
    auto blit = std::make_shared<std::unique_ptr<driver::BlitWindow>>();
    const auto makeBlit = blitMaker(blit);
    auto rawOne = std::make_shared<std::unique_ptr<RawTiles>>();
    cases.push_back(Case{"RawCopy/1",
                         [makeBlit, blit, rawOne] {
                             makeBlit();
                             if (!*rawOne)
                                 *rawOne = std::make_unique<RawTiles>(1, (*blit)->pixels(),
                                                                      (*blit)->stride());
                             return std::string();
                         },
                         [blit, rawOne, &paused](int iterations) {
                             inBatches(
                                 iterations, [&rawOne] { (*rawOne)->copyAlongPath(); }, paused, {},
                                 [&blit] { (*blit)->show(); });
                         }});
    // The whole 435 x 389 client shown from the framebuffer, against the platform's own blit of
    // that much of an image shaped as the framebuffer is by then (819 x 819: it only grows) to a
    // window of that size; from an image only the client's size the blit reads rows that lie
    // closer together, which alone made it about a fifth faster.
    // Each window is the active one while it is shown, as the map window is while the user paints
    // (Qt works out an inactive window's colours at each paint, through the style).
    const auto showing = [&paused](std::function<void()> activate, std::function<void()> show) {
        return [activate, show, &paused](int iterations) {
            untimed(paused, activate);
            inBatches(iterations, show, paused);
        };
    };
    cases.push_back(Case{"ShowClient", [&editor] { return editor.resizeClient(435, 389); },
                         showing([&editor] { driver::activate(editor.form()); },
                                 [&editor] { driver::showFramebuffer(editor.form()); })});
    const auto showBlit = [&showing](const SharedBlit& window) {
        return showing([window] { (*window)->activate(); }, [window] { (*window)->show(); });
    };
    cases.push_back(Case{"ShowBlit", makeBlit, showBlit(blit)});
    // A second bare window, the same as the first: what this machine's noise alone makes of two
    // equal programs (each image lies elsewhere in memory), to read the showing ratio against.
    auto secondBlit = std::make_shared<std::unique_ptr<driver::BlitWindow>>();
    cases.push_back(Case{"ShowBlitAgain", blitMaker(secondBlit), showBlit(secondBlit)});
    cases.push_back(Case{"LoadMapFile", [] { return std::string(); },
                         [&editor](int iterations) {
                             const std::string path = editor.mapPath();
                             for (int i = 0; i < iterations; ++i)
                                 editor.form().LoadMapFile(path);
                         }});
    // The limit for LoadMapFile: opening the file, reading its bytes and closing it.
    cases.push_back(Case{"ReadFile", [] { return std::string(); },
                         [&editor](int iterations) {
                             const std::string path = editor.mapPath();
                             char bytes[1024];
                             for (int i = 0; i < iterations; ++i) {
                                 std::FILE* file = std::fopen(path.c_str(), "rb");
                                 RawTiles::sink =
                                     uint32_t(std::fread(bytes, 1, sizeof bytes, file));
                                 std::fclose(file);
                             }
                         }});
    // How DrawMap grows with the client: flat once the whole map (819 x 819) is in view.
    cases.push_back(drawMap("DrawMapSize/0x0", 0, 0));
    cases.push_back(drawMap("DrawMapSize/435x389", 435, 389));
    cases.push_back(drawMap("DrawMapSize/819x819", 819, 819));
    cases.push_back(drawMap("DrawMapSize/1600x1200", 1600, 1200));
    return cases;
}

std::string option(int argc, char** argv, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0)
            return argv[i][length] == '=' ? argv[i] + length + 1 : "1";
    return {};
}

void printSummary(const std::vector<Case>& cases) {
    std::map<std::string, const Case*> byName;
    for (const Case& c : cases)
        byName[c.name] = &c;
    std::printf("\n%-40s %12s %12s %7s %7s\n", "ratio (median of the rounds)", "measured ns",
                "limit ns", "ratio", "target");
    for (const Ratio& ratio : kRatios) {
        const auto measured = byName.find(ratio.measured);
        const auto limit = byName.find(ratio.limit);
        if (measured == byName.end() || limit == byName.end())
            continue;
        const std::vector<double>& ours = measured->second->nanoseconds;
        const std::vector<double>& theirs = limit->second->nanoseconds;
        std::vector<double> ratios;
        for (std::size_t round = 0; round < std::min(ours.size(), theirs.size()); ++round)
            ratios.push_back(ours[round] / theirs[round]);
        if (ratios.empty())
            continue;
        const double value = median(ratios);
        std::printf("%-40s %12.0f %12.0f %7.2f", ratio.what, median(ours), median(theirs), value);
        if (ratio.target > 0)
            // Judged as printed, as the other benchmarks judge theirs: to two places.
            std::printf(" %7.2f %s", ratio.target,
                        std::round(value * 100) <= std::round(ratio.target * 100) ? "PASS"
                                                                                  : "MISS");
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    // The forms draw into real windows; without a display they use the offscreen platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    const bool quick = !option(argc, argv, "--quick").empty();
    const std::string roundsOption = option(argc, argv, "--rounds");
    const int rounds =
        roundsOption.empty() ? (quick ? 1 : 15) : std::max(1, std::atoi(roundsOption.c_str()));
    const std::string filter = option(argc, argv, "--filter");
    // About this long for each case in each round.
    const std::chrono::nanoseconds perRound =
        quick ? std::chrono::milliseconds(2) : std::chrono::milliseconds(50);

    winlayer::Application application(argc, argv);
    std::chrono::nanoseconds paused{0};
    std::vector<Case> cases;
    {
        Editor editor;
        cases = makeCases(editor, paused);
        if (!filter.empty()) {
            std::vector<std::string> wanted;
            for (std::size_t from = 0; from <= filter.size();) {
                const std::size_t comma = std::min(filter.find(',', from), filter.size());
                wanted.push_back(filter.substr(from, comma - from));
                from = comma + 1;
            }
            cases.erase(std::remove_if(cases.begin(), cases.end(),
                                       [&](const Case& c) {
                                           return std::none_of(wanted.begin(), wanted.end(),
                                                               [&](const std::string& text) {
                                                                   return c.name.find(text) !=
                                                                          std::string::npos;
                                                               });
                                       }),
                        cases.end());
        }
        // How many iterations fill a round, from one warm-up run each.
        for (Case& c : cases) {
            c.note = c.prepare();
            paused = {};
            const Clock::time_point start = Clock::now();
            c.run(16);
            const auto spent = Clock::now() - start - paused;
            const double each = std::max(1.0, double(spent.count()) / 16);
            c.iterations = std::clamp(int(double(perRound.count()) / each), 1, 10'000'000);
        }
        std::mt19937 shuffle(12345);
        for (int round = 0; round < rounds; ++round) {
            std::vector<Case*> order;
            for (Case& c : cases)
                order.push_back(&c);
            std::shuffle(order.begin(), order.end(), shuffle);
            for (Case* c : order) {
                c->prepare();
                paused = {};
                const Clock::time_point start = Clock::now();
                c->run(c->iterations);
                const auto spent = Clock::now() - start - paused;
                c->nanoseconds.push_back(double(spent.count()) / c->iterations);
            }
        }
    }
    std::printf("%-26s %12s %12s %12s %10s\n", "case", "median ns", "lower q ns", "upper q ns",
                "iterations");
    for (const Case& c : cases) {
        std::vector<double> sorted = c.nanoseconds;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-26s %12.0f %12.0f %12.0f %10d %s\n", c.name.c_str(), median(sorted),
                    sorted[sorted.size() / 4], sorted[(sorted.size() * 3) / 4], c.iterations,
                    c.note.c_str());
    }
    // The targets are for a person to read: a miss never fails the run.
    printSummary(cases);
    return 0;
}
