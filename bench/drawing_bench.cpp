// SPDX-License-Identifier: MIT
// Times the map window's drawing, cell painting and map loading on the real forms, each beside
// the cheapest thing the machine could do instead (a plain copy of the same bytes).
#include "map/geometry.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "winlayer/application.h"
#include "winlayer/handler.h"
#include "winlayer/qt/native_p.h"
#include "winlayer/testhooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kTile = tilemap::kTileSize;
constexpr int kTileBytes = kTile * kTile * 4;
// Posted repaints are let through this often, outside the timed region (rarely, since pausing
// the timer costs about as much as painting a cell; the repaints coalesce meanwhile).
constexpr int kEventBatch = 256;

void processPostedEvents() {
    QCoreApplication::processEvents();
}

// The two forms, started as the program starts them, on a map file of their own.
class Editor {
public:
    // Made on first use; must be gone before the application object.
    static Editor& instance() {
        if (!sInstance)
            sInstance.reset(new Editor);
        return *sInstance;
    }
    static void destroy() { sInstance.reset(); }

    Form1& form() { return *mForm; }
    Form1Probe probe() { return Form1Probe{*mForm}; }
    std::string mapPath() const { return mFolder.path().toStdString() + "/MyMap.txt"; }

    // Gives the client area a size, as a user's resize does; returns the size it got.
    QSize resizeClient(int width, int height) {
        QWidget* window = winlayer::qt::window(*mForm);
        const QSize outside = window->size() - winlayer::qt::clientArea(*mForm)->size();
        window->resize(QSize(width, height) + outside);
        processPostedEvents();
        // The scroll bars keep the window from getting that small: the client area alone is
        // then given the size, under the window's layout.
        if (winlayer::qt::clientArea(*mForm)->size() != QSize(width, height)) {
            winlayer::qt::clientArea(*mForm)->resize(width, height);
            processPostedEvents();
        }
        return winlayer::qt::clientArea(*mForm)->size();
    }

private:
    Editor() {
        std::ofstream(mapPath(), std::ios::binary)
            << tilemap::test::crLf(tilemap::test::patternRows());
        winlayer::test::setProgramDirectory(mFolder.path().toStdString());
        mPalette = std::make_unique<Form2>();
        mForm = std::make_unique<Form1>(*mPalette);
        if (const auto failure = mForm->load()) {
            std::fprintf(stderr, "drawing_bench: %s\n", failure->c_str());
            std::exit(1);
        }
        mForm->show();
        waitUntilExposed();
    }

    void waitUntilExposed() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            processPostedEvents();
            const QWindow* handle = winlayer::qt::window(*mForm)->windowHandle();
            if (handle && handle->isExposed())
                return;
        }
        std::fprintf(stderr, "drawing_bench: the map window was not shown within 5 s\n");
        std::exit(1);
    }

    static inline std::unique_ptr<Editor> sInstance;

    QTemporaryDir mFolder;
    std::unique_ptr<Form2> mPalette;
    std::unique_ptr<Form1> mForm;
};

// One contiguous, aligned block of tile pixels, and an image of the client's size to copy into.
class RawTiles {
public:
    RawTiles(int tiles, QSize client)
        : mTiles(tiles)
        , mPixels(
              static_cast<unsigned char*>(std::aligned_alloc(64, std::size_t(tiles) * kTileBytes)))
        , mTarget(client.expandedTo(QSize(kTile, kTile)), QImage::Format_RGB32) {
        for (std::size_t i = 0; i < std::size_t(tiles) * kTileBytes; ++i)
            mPixels.get()[i] = static_cast<unsigned char>(i * 7);
        mTarget.fill(0);
    }

    // Copies every byte of every tile, row by row, at the tile's place in a grid of columns
    // columns; tiles past the edge are pulled in so that each lies wholly inside the image.
    void copy(int columns) {
        const int maxX = mTarget.width() - kTile;
        const int maxY = mTarget.height() - kTile;
        const qsizetype stride = mTarget.bytesPerLine();
        uchar* target = mTarget.bits();
        const unsigned char* source = mPixels.get();
        for (int tile = 0; tile < mTiles; ++tile) {
            const int x = std::min(kTile * (tile % columns), maxX);
            const int y = std::min(kTile * (tile / columns), maxY);
            uchar* row = target + y * stride + x * 4;
            for (int line = 0; line < kTile; ++line, row += stride, source += kTile * 4)
                std::memcpy(row, source, kTile * 4);
        }
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }

private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    int mTiles;
    std::unique_ptr<unsigned char, Free> mPixels;
    QImage mTarget;
};

// Drawing the view at a client size, as Paint, Resize and scrolling run it.
void DrawMap(benchmark::State& state) {
    Editor& editor = Editor::instance();
    const QSize got = editor.resizeClient(int(state.range(0)), int(state.range(1)));
    if (got != QSize(int(state.range(0)), int(state.range(1))))
        state.SetLabel("client " + std::to_string(got.width()) + "x" +
                       std::to_string(got.height()));
    const Form1Probe probe = editor.probe();
    int batch = 0;
    for (auto _ : state) {
        probe.drawMap();
        if (++batch == kEventBatch) {
            batch = 0;
            state.PauseTiming();
            processPostedEvents();
            state.ResumeTiming();
        }
    }
    processPostedEvents();
}

// The limit for DrawMap: the bytes of range(2) tiles copied into an image of the client's size.
void RawCopy(benchmark::State& state) {
    const int tiles = int(state.range(2));
    RawTiles raw(tiles, QSize(int(state.range(0)), int(state.range(1))));
    const int columns = tiles == 1 ? 1 : tiles == 441 ? 21 : 13;
    for (auto _ : state)
        raw.copy(columns);
}

// A move into a new cell while painting: the label is read, the cell stored and one picture
// drawn. The pointer goes back and forth between two cells, so every move paints.
void PaintCell(benchmark::State& state) {
    Editor& editor = Editor::instance();
    editor.resizeClient(435, 389);
    const Form1Probe probe = editor.probe();
    probe.move(10, 10, winlayer::LeftButton);
    probe.painting() = true;
    const double xs[2] = {50, 10};
    int batch = 0;
    for (auto _ : state) {
        probe.move(xs[batch & 1], 10, winlayer::LeftButton);
        if (++batch == kEventBatch) {
            batch = 0;
            state.PauseTiming();
            processPostedEvents();
            state.ResumeTiming();
        }
    }
    probe.painting() = false;
    processPostedEvents();
}

void LoadMapFile(benchmark::State& state) {
    Editor& editor = Editor::instance();
    const std::string path = editor.mapPath();
    for (auto _ : state)
        editor.form().LoadMapFile(path);
}

// The limit for LoadMapFile: opening the file, reading its bytes and closing it.
void ReadFile(benchmark::State& state) {
    const std::string path = Editor::instance().mapPath();
    char bytes[1024];
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes, 1, sizeof bytes, file));
        std::fclose(file);
    }
}

BENCHMARK(DrawMap)->Name("DrawMap/441")->Args({900, 900});
BENCHMARK(RawCopy)->Name("RawCopy/441")->Args({900, 900, 441});
BENCHMARK(DrawMap)->Name("DrawMap/143")->Args({435, 389});
BENCHMARK(RawCopy)->Name("RawCopy/143")->Args({435, 389, 143});
BENCHMARK(PaintCell)->Name("PaintCell");
BENCHMARK(RawCopy)->Name("RawCopy/1")->Args({435, 389, 1});
BENCHMARK(LoadMapFile)->Name("LoadMapFile");
BENCHMARK(ReadFile)->Name("ReadFile");
// How DrawMap grows with the client: flat once the whole map (819 x 819) is in view.
BENCHMARK(DrawMap)->Name("DrawMapSize/0x0")->Args({0, 0});
BENCHMARK(DrawMap)->Name("DrawMapSize/435x389")->Args({435, 389});
BENCHMARK(DrawMap)->Name("DrawMapSize/819x819")->Args({819, 819});
BENCHMARK(DrawMap)->Name("DrawMapSize/1600x1200")->Args({1600, 1200});

struct Ratio {
    const char* what;
    const char* measured;
    const char* limit;
    double target; // 0: no target, shown for information
};

const Ratio kRatios[] = {
    {"DrawMap, 441 tiles / raw copy", "DrawMap/441", "RawCopy/441", 1.7},
    {"DrawMap, 143 tiles / raw copy", "DrawMap/143", "RawCopy/143", 1.5},
    {"one painted cell / raw copy of a tile", "PaintCell", "RawCopy/1", 4.0},
    {"LoadMapFile / fopen+fread+fclose", "LoadMapFile", "ReadFile", 0},
    {"DrawMap 0x0 / 819x819", "DrawMapSize/0x0", "DrawMapSize/819x819", 0},
    {"DrawMap 435x389 / 819x819", "DrawMapSize/435x389", "DrawMapSize/819x819", 0},
    {"DrawMap 1600x1200 / 819x819", "DrawMapSize/1600x1200", "DrawMapSize/819x819", 0},
};

// Prints as the console does, and keeps each benchmark's median (or only) time per iteration
// for the summary of ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                mNanoseconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() * 1e9 /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void printSummary() const {
        std::printf("\n%-40s %12s %12s %7s %7s\n", "ratio (median times)", "measured ns",
                    "limit ns", "ratio", "target");
        for (const Ratio& ratio : kRatios) {
            const auto measured = time(ratio.measured);
            const auto limit = time(ratio.limit);
            if (!measured || !limit || *limit <= 0)
                continue;
            const double value = *measured / *limit;
            std::printf("%-40s %12.0f %12.0f %7.2f", ratio.what, *measured, *limit, value);
            if (ratio.target > 0) {
                const bool met = value <= ratio.target;
                std::printf(" %7.2f %s", ratio.target, met ? "PASS" : "MISS");
            }
            std::printf("\n");
        }
    }

private:
    std::optional<double> time(const std::string& name) const {
        const auto found = mNanoseconds.find(name);
        if (found == mNanoseconds.end())
            return std::nullopt;
        return found->second;
    }

    std::map<std::string, double> mNanoseconds;
};

bool hasOption(int argc, char** argv, const char* prefix) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The forms draw into real windows; without a display they use the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // By default each pair is measured in interleaved repetitions and compared by its medians.
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!hasOption(argc, argv, "--benchmark_repetitions")) {
        args.push_back(repetitions);
        args.push_back(interleave);
        args.push_back(aggregatesOnly);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    winlayer::Application application(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The targets are for a person to read: a miss never fails the run.
    Editor::destroy();
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
