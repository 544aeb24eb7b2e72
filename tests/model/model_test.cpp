// SPDX-License-Identifier: MIT
// Random runs of user actions through the test driver, each step compared with the model
// (model.h): the cells, the offsets, the bars, the pointer state, the palette's label, looks and
// focus, and every client pixel. A failing run is shrunk by RapidCheck to a shortest sequence,
// printed as rows for kReplays below. TILEMAP_RANDOM_SEED picks the seed, TILEMAP_RANDOM_ACTIONS
// the longest run (and the length of the long run, ModelLongRun), TILEMAP_RANDOM_RUNS the number of
// runs.
#include "actions.h"

#include "../behaviour/fixture.h"

#include "plinket/plinket.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace {

using model::Do;
using model::gMinimum;
using model::possible;
using model::rowOf;
using model::Step;

// What a tile button's pixel is: a colour of its picture, or one the system gives.
enum class Role { Picture, Face, Highlight, Light, Dark, Shadow };

class Session : public Behaviour {
public:
    Session() {
        start();
        // The palette beside the map window at its largest, so that the pointer over the one is
        // never over the other; the map window the active one, as the window manager makes it at
        // start; no button down from a run before, and the pointer at (1, 1), where the model has
        // it. (Qt's test events keep the buttons down from one window to the next.)
        driver::place(*form, 0, 0);
        driver::place(*palette, 1100, 0);
        driver::parkPointer();
        driver::activate(*form);
        for (const auto button :
             {driver::Button::Left, driver::Button::Right, driver::Button::Middle})
            driver::release(*form, 1, 1, button);
        // (Qt reports no move to where the pointer is, which (1, 1) may be from a run before.)
        driver::move(*form, 2, 2, false);
        driver::move(*form, 1, 1, false);
        // The smallest client the window system allows, and the system's colours for the buttons'
        // looks, learnt once from looks the model states: raised, flat and selected.
        driver::resizeClient(*form, 1, 1);
        gMinimum = {int(form->clientWidth()), int(form->clientHeight())};
        driver::resizeClient(*form, 435, 389);
        Plinket& eight = palette->abtnmTile(8);
        for (const int style : {model::Raised, model::Flat}) {
            eight.setSetting(Plinket::kBorderStyle, style);
            eight.setSetting(Plinket::kHotBorderStyle, style);
            learn(driver::look(eight), style, 8);
        }
        eight.setSetting(Plinket::kBorderStyle, model::Flat);
        eight.setSetting(Plinket::kHotBorderStyle, model::Raised);
        learn(driver::look(palette->abtnmTile(0)), model::Selected, 0);
    }
    ~Session() override { TearDown(); }
    void TestBody() override {}

    void take(const model::Editor& before, const Step& s);
    // What differs between the windows and the model; empty if nothing does.
    std::string differences(const model::Editor& m);

private:
    // The roles of a 57 x 49 button's pixels in a border style: the bevel's rings reach its
    // edges, each ring's bottom and right edges over the top and left ones' ends, and the picture
    // is centred at (9, 5).
    static std::vector<Role> roles(int style) {
        constexpr int kWidth = 57, kHeight = 49;
        std::vector<Role> r(kWidth * kHeight,
                            style == model::Selected ? Role::Highlight : Role::Face);
        const auto fill = [&](int left, int top, int right, int bottom, Role role) {
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    r[std::size_t(y * kWidth + x)] = role;
        };
        const auto rings = [&](int count, Role lit, Role unlit) {
            for (int ring = 0; ring < count; ++ring) {
                const int left = ring, top = ring, right = kWidth - ring, bottom = kHeight - ring;
                fill(left, top, right, top + 1, lit);
                fill(left, top, left + 1, bottom, lit);
                fill(left, bottom - 1, right, bottom, unlit);
                fill(right - 1, top, right, bottom, unlit);
            }
        };
        if (style == model::Line)
            rings(1, Role::Shadow, Role::Shadow);
        else if (style == model::Raised)
            rings(2, Role::Light, Role::Dark);
        else if (style == model::Selected)
            rings(2, Role::Shadow, Role::Light);
        fill(9, 5, 9 + kTile, 5 + kTile, Role::Picture);
        return r;
    }

    void learn(const driver::Image& look, int style, int tile) {
        const std::vector<Role> r = roles(style);
        for (std::size_t i = 0; i < r.size() && i < look.pixels.size(); ++i)
            if (r[i] != Role::Picture)
                mColours.try_emplace(r[i], look.pixels[i]);
        (void)tile;
    }

    // Whether the look is the button's in this style.
    bool looksLike(const driver::Image& look, int style, int tile) {
        if (look.width != 57 || look.height != 49)
            return false;
        const std::vector<Role> r = roles(style);
        const driver::Image& picture = tilePicture(tile);
        for (int y = 0; y < 49; ++y)
            for (int x = 0; x < 57; ++x) {
                const std::size_t i = std::size_t(y * 57 + x);
                const auto colour = mColours.find(r[i]);
                const uint32_t expected =
                    r[i] == Role::Picture ? picture.pixels[std::size_t((y - 5) * kTile + (x - 9))]
                    : colour == mColours.end() ? look.pixels[i]
                                               : colour->second;
                if (look.pixels[i] != expected)
                    return false;
            }
        return true;
    }

    const driver::Image& tilePicture(int tile) {
        auto found = mPictures.find(tile);
        if (found == mPictures.end())
            found = mPictures.emplace(tile, tileImage(tile)).first;
        return found->second;
    }

    std::map<Role, uint32_t> mColours;
    std::map<int, driver::Image> mPictures;
};

void Session::take(const model::Editor& before, const Step& s) {
    // The pictures drawn are not compared here (the screen is): the fixture's record of them is
    // let go, or it would grow with the run.
    drawn.clear();
    const auto button = [](int a) { return static_cast<driver::Button>(a); };
    switch (s.kind) {
    case Do::Move:
        driver::move(*form, s.a, s.b, before.anyHeld());
        break;
    case Do::Press:
        driver::press(*form, before.pointerX, before.pointerY, button(s.a));
        break;
    case Do::Release:
        driver::release(*form, before.pointerX, before.pointerY, button(s.a));
        break;
    case Do::Click:
        driver::activate(palette->abtnmTile(static_cast<int16_t>(s.a)));
        driver::activate(*palette);
        break;
    case Do::Hover:
#ifndef _WIN32
        // Qt reports no move to where the pointer already is, which a hover onto the button the
        // pointer is still over from an earlier run would be.
        driver::hover(palette->abtnmTile(static_cast<int16_t>((s.a + 1) % model::kTiles)));
#endif
        driver::hover(palette->abtnmTile(static_cast<int16_t>(s.a)));
        break;
    case Do::Key:
        driver::pressKey(static_cast<driver::Key>(s.a));
        break;
    case Do::ActivatePalette:
        driver::activate(*palette);
        break;
    case Do::ActivateMap:
        driver::activate(*form);
        break;
    case Do::ClosePalette:
        driver::requestClose(*palette);
        break;
    case Do::Resize:
        driver::resizeClient(*form, s.a, s.b);
        break;
    case Do::Arrow:
        driver::scrollLines(*form, s.a != 0, s.b ? 1 : -1);
        break;
    case Do::Page:
        driver::scrollPages(*form, s.a != 0, s.b ? 1 : -1);
        break;
    case Do::Thumb:
        driver::scrollTo(*form, s.a != 0, s.b);
        break;
    case Do::Wheel:
        driver::wheel(*form, static_cast<driver::Wheel>(s.a), s.b);
        break;
    }
    driver::settle();
}

std::string Session::differences(const model::Editor& m) {
    std::ostringstream out;
    const auto expect = [&](bool same, const std::string& what, long long shown, long long wanted) {
        if (!same)
            out << what << ": shown " << shown << ", model " << wanted << "\n";
    };
    const auto equal = [&](const std::string& what, long long shown, long long wanted) {
        expect(shown == wanted, what, shown, wanted);
    };
    equal("client width", std::llround(form->clientWidth()), m.width);
    equal("client height", std::llround(form->clientHeight()), m.height);
    equal("lmScrollX", probe->scrollX(), m.scrollX);
    equal("lmScrollY", probe->scrollY(), m.scrollY);
    equal("lmCellX", probe->cellX(), m.cellX);
    equal("lmCellY", probe->cellY(), m.cellY);
    equal("bmPainting", probe->painting(), m.painting);
    for (int column = 0; column < model::kCells; ++column)
        for (int row = 0; row < model::kCells; ++row)
            equal("cell " + std::to_string(column) + ", " + std::to_string(row),
                  probe->map().cell(column, row), m.cells[std::size_t(column)][std::size_t(row)]);
    for (const bool horizontal : {true, false}) {
        const std::string name = horizontal ? "horizontal bar " : "vertical bar ";
        const driver::Bar bar = driver::scrollBar(*form, horizontal);
        const int maximum = horizontal ? m.horizontalMaximum() : m.verticalMaximum();
        equal(name + "shown", bar.shown, true);
        equal(name + "maximum", bar.maximum, maximum);
        equal(name + "position", bar.position, horizontal ? m.scrollX : m.scrollY);
        equal(name + "enabled", bar.enabled, maximum > 0);
        // A bar with nothing to scroll has no trough to click: its page is not compared.
        if (maximum > 0)
            equal(name + "page", bar.page, horizontal ? m.width : m.height);
    }
    if (palette->lblmSelectedTileIndex.caption() != m.label())
        out << "label: shown \"" << palette->lblmSelectedTileIndex.caption() << "\", model \""
            << m.label() << "\"\n";
    equal("palette shown", driver::isShown(*palette), true);
    for (int tile = 0; tile < model::kTiles; ++tile) {
        const std::string name = "button " + std::to_string(tile) + " ";
        Plinket& shown = palette->abtnmTile(static_cast<int16_t>(tile));
        const model::Editor::Styles styles = m.styles(tile);
        equal(name + "normal style", shown.setting(Plinket::kBorderStyle), styles.normal);
        equal(name + "hot style", shown.setting(Plinket::kHotBorderStyle), styles.hot);
        const bool hot = m.hot == tile;
        if (m.hotKnown)
            equal(name + "hot", shown.isHot(), hot);
        const driver::Image look = driver::look(shown);
        const bool normalLook = looksLike(look, styles.normal, tile);
        const bool hotLook = looksLike(look, styles.hot, tile);
        if (m.hotKnown ? !(hot ? hotLook : normalLook) : !(normalLook || hotLook))
            out << name << "look: not that of style " << (hot ? styles.hot : styles.normal) << "\n";
        const bool focused = m.paletteActive && m.focus == tile;
        equal(name + "focus", driver::hasFocus(shown), focused);
    }
    // Every client pixel: the tile of the cell there, or the background beyond the map.
    // Read from the screen: the framebuffer as Qt renders it again would run the form's Paint,
    // which redraws the whole view and hides what the handlers drew wrong.
    const driver::Image shownImage = driver::screenClient(*form);
    if (shownImage.width != m.width || shownImage.height != m.height) {
        out << "the screen shows a client of " << shownImage.width << " x " << shownImage.height
            << "\n";
        return out.str();
    }
    const std::vector<uint32_t>& pixels = shownImage.pixels;
    const uint32_t background = driver::background(*form);
    int differing = 0;
    std::string first;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const model::Editor::Source source = m.shownAt(x, y);
            const uint32_t wanted =
                source.tile < 0
                    ? background
                    : tilePicture(source.tile).pixels[std::size_t(source.y * kTile + source.x)];
            const uint32_t got = pixels[std::size_t(y) * std::size_t(m.width) + std::size_t(x)];
            if (got != wanted && differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") should show " +
                        (source.tile < 0 ? std::string("the background")
                                         : "tile " + std::to_string(source.tile));
        }
    if (differing > 0)
        out << differing << " client pixels differ, first at " << first << "\n";
    return out.str();
}

long long gActionsChecked = 0;

// A hang ends the run as a failure that names its seed and the action: no action takes seconds,
// so one that has not come back within 5 s will not.
class Watchdog {
public:
    explicit Watchdog(unsigned long long seed)
        : mSeed(seed)
        , mThread([this] { watch(); }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mMutex);
            mDone = true;
        }
        mWake.notify_one();
        mThread.join();
    }
    static Watchdog* current;
    void started(const Step& step) {
        const std::lock_guard lock(mMutex);
        mStep = step;
        mSince = Clock::now();
        mRunning = true;
    }
    void finished() {
        const std::lock_guard lock(mMutex);
        mRunning = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    void watch() {
        std::unique_lock lock(mMutex);
        while (!mWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return mDone; })) {
            if (mRunning && Clock::now() - mSince > std::chrono::seconds(5)) {
                std::fprintf(stderr,
                             "model runs: action %lld, %s, gave no answer within 5 s; replay "
                             "with TILEMAP_RANDOM_SEED=%llu\n",
                             gActionsChecked + 1, rowOf(mStep).c_str(), mSeed);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }
    unsigned long long mSeed;
    std::mutex mMutex;
    std::condition_variable mWake;
    Step mStep{};
    Clock::time_point mSince;
    bool mRunning = false;
    bool mDone = false;
    std::thread mThread;
};
Watchdog* Watchdog::current = nullptr;

// One action as a RapidCheck command: generated from the model's state, taken by the user on the
// real windows, then everything compared with the model.
struct Action final : rc::state::Command<model::Editor, Session> {
    Step step;
    explicit Action(const model::Editor& m)
        : step(*model::genStep(m)) {}
    void checkPreconditions(const model::Editor& m) const override { RC_PRE(possible(m, step)); }
    void apply(model::Editor& m) const override { model::apply(m, step); }
    void run(const model::Editor& m, Session& session) const override {
        model::Editor after = m;
        model::apply(after, step);
        if (Watchdog::current)
            Watchdog::current->started(step);
        session.take(m, step);
        if (Watchdog::current)
            Watchdog::current->finished();
        ++gActionsChecked;
        const std::string differing = session.differences(after);
        if (!differing.empty())
            std::fprintf(stderr, "model runs: after action %lld, %s:\n%s", gActionsChecked,
                         rowOf(step).c_str(), differing.c_str());
        RC_ASSERT(differing == std::string());
    }
    void show(std::ostream& out) const override { out << rowOf(step) << ","; }
};

model::Editor startingEditor() {
    model::Editor m;
    // The test map: tile (column + 2 x row) mod 9 in each cell.
    for (int column = 0; column < model::kCells; ++column)
        for (int row = 0; row < model::kCells; ++row)
            m.cells[std::size_t(column)][std::size_t(row)] = (column + 2 * row) % model::kTiles;
    return m;
}

int fromEnvironment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : otherwise;
}

// The runs of the test command, within about 10 s on two cores: an action takes about 2 ms on Qt
// offscreen, 25 ms under Wine (RapidCheck's runs grow from one action to the longest, and each
// run starts the two windows afresh).
#if defined(_WIN32)
constexpr int kRuns = 16, kActions = 50;
#elif defined(__SANITIZE_ADDRESS__)
// Under the sanitizers an action takes about 15 ms.
constexpr int kRuns = 20, kActions = 60;
#else
constexpr int kRuns = 50, kActions = 150;
#endif

// Prints the seed and, at the end, how many actions were checked.
TEST(ModelRuns, EveryStepShowsWhatTheModelSays) {
    const char* seedText = std::getenv("TILEMAP_RANDOM_SEED");
    const unsigned long long seed =
        seedText && *seedText ? std::strtoull(seedText, nullptr, 10) : std::random_device{}();
    const int actions = fromEnvironment("TILEMAP_RANDOM_ACTIONS", kActions);
    const int runs = fromEnvironment("TILEMAP_RANDOM_RUNS", kRuns);
    const std::string params = "seed=" + std::to_string(seed) +
                               " max_success=" + std::to_string(runs) +
                               " max_size=" + std::to_string(actions) + " verbose_progress=0";
#ifdef _WIN32
    _putenv_s("RC_PARAMS", params.c_str());
#else
    ::setenv("RC_PARAMS", params.c_str(), 1);
#endif
    std::printf("model runs: seed %llu, %d runs of up to %d actions\n", seed, runs, actions);
    Watchdog watchdog(seed);
    Watchdog::current = &watchdog;
    const bool passed = rc::check("every step as the model says", [] {
        Session session;
        rc::state::check(startingEditor(), session, [](const model::Editor& m) {
            return rc::state::gen::execOneOfWithArgs<Action>()(m);
        });
    });
    Watchdog::current = nullptr;
    std::printf("model runs: %lld actions checked (seed %llu)\n", gActionsChecked, seed);
    EXPECT_TRUE(passed) << "replay with TILEMAP_RANDOM_SEED=" << seed
                        << "; the shrunk sequence above is a row for kReplays";
}

// A field of the process's status in KiB (Linux), or -1 where it cannot be read.
long statusKib(const char* format) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, format, &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}
long residentKib() {
    return statusKib("VmRSS: %ld kB");
}
long peakKib() {
    return statusKib("VmHWM: %ld kB");
}

// The memory in use with the client at its largest (the size of the client's pictures the program
// and the toolkit keep varies with it), in KiB: the heap's allocated bytes where the C library
// tells them, since the resident size also holds what its arenas keep for reuse, which wanders
// by megabytes with the sizes of the pictures freed; the resident size elsewhere.
long settledKib(Session& session, model::Editor& m) {
    const Step largest{Do::Resize, 1000, 1000};
    session.take(m, largest);
    model::apply(m, largest);
    EXPECT_EQ(session.differences(m), "");
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    return long((heap.uordblks + heap.hblkhd) / 1024);
#else
    return residentKib();
#endif
}

// One long run: actions drawn one at a time from the same generator and none kept (RapidCheck
// keeps every action of a run for shrinking, so its runs grow with their length), so that a leak
// in the program shows as memory that grows. TILEMAP_RANDOM_ACTIONS sets the length, e.g. 100000.
#if defined(_WIN32)
constexpr int kLongActions = 200;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kLongActions = 300;
#else
constexpr int kLongActions = 3000;
#endif
// The memory is read after the warm-up (the caches of the toolkit and of the fonts filled, the
// largest client met) and then at the end of each of kStretches equal stretches of the rest.
constexpr int kWarmUp = 1000;
constexpr int kStretches = 4;
// The toolkit's heap does not settle at one point: it steps up by 30 to 150 KiB at a time no
// action decides (the same seed stepped anywhere from action 1,250 to 2,750, and twice more by
// action 20,000), and grows by a few bytes an action between the steps. A leak grows the heap in
// every stretch, a step in one or two of them, so the least any stretch grew is what is judged:
// 32 bytes an action, one small block leaked each action.
constexpr long kGrowthBytesPerAction = 32;

TEST(ModelLongRun, EveryStepShowsWhatTheModelSaysAndMemoryStaysFlat) {
    const char* seedText = std::getenv("TILEMAP_RANDOM_SEED");
    const unsigned long long seed =
        seedText && *seedText ? std::strtoull(seedText, nullptr, 10) : std::random_device{}();
    const int actions = fromEnvironment("TILEMAP_RANDOM_ACTIONS", kLongActions);
    std::printf("model long run: seed %llu, %d actions\n", seed, actions);
    Watchdog watchdog(seed);
    Watchdog::current = &watchdog;
    Session session;
    model::Editor m = startingEditor();
    rc::Random random(seed);
    // The last actions, printed with a difference (a long run is not shrunk).
    std::deque<Step> last;
    // The heap at the warm-up's end and at each stretch's (none in a run too short for them).
    const int stretch = actions >= kWarmUp + kStretches ? (actions - kWarmUp) / kStretches : 0;
    std::vector<long> checkpoints;
    const auto started = std::chrono::steady_clock::now();
    for (int at = 1; at <= actions; ++at) {
        Step s;
        do
            s = model::genStep(m)(random.split()).value();
        while (!possible(m, s));
        last.push_back(s);
        if (last.size() > 20)
            last.pop_front();
        model::Editor after = m;
        model::apply(after, s);
        watchdog.started(s);
        session.take(m, s);
        watchdog.finished();
        ++gActionsChecked;
        m = std::move(after);
        const std::string differing = session.differences(m);
        if (!differing.empty()) {
            std::string rows;
            for (const Step& each : last)
                rows += "    " + rowOf(each) + ",\n";
            Watchdog::current = nullptr;
            FAIL() << "seed " << seed << ", after action " << at << ", " << rowOf(s) << ":\n"
                   << differing << "the last actions:\n"
                   << rows << "replay with TILEMAP_RANDOM_SEED=" << seed
                   << " TILEMAP_RANDOM_ACTIONS=" << at;
        }
        if (at >= kWarmUp && stretch > 0 && (at - kWarmUp) % stretch == 0)
            checkpoints.push_back(settledKib(session, m));
    }
    Watchdog::current = nullptr;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string heap;
    for (const long kib : checkpoints)
        heap += (heap.empty() ? "" : ", ") + std::to_string(kib);
    std::printf("model long run: %d actions in %.1f s; in use after %d and each %d more: %s KiB, "
                "resident %ld KiB, at most %ld KiB (seed %llu)\n",
                actions, seconds, kWarmUp, stretch, heap.c_str(), residentKib(), peakKib(), seed);
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer holds freed memory back for a while: its leaks are its own check's.)
    if (checkpoints.size() > 1 && checkpoints.front() > 0) {
        long least = std::numeric_limits<long>::max();
        for (std::size_t k = 1; k < checkpoints.size(); ++k)
            least = std::min(least, checkpoints[k] - checkpoints[k - 1]);
        EXPECT_LE(least, stretch * kGrowthBytesPerAction / 1024)
            << "memory grew in every stretch of " << stretch << " actions, by " << least
            << " KiB at the least: " << heap << " KiB (seed " << seed << ")";
    }
#endif
}

// Shrunk sequences kept as rows, each run through the same comparison: a jump across a narrowed
// window paints every cell on the way; an arrow click after a drag of the scroll box; a drag from
// above the client to below it whose path passes a cell's corner on half pixels.
const std::vector<std::vector<Step>> kReplays = {
    {{Do::Move, 10, 10}, {Do::Press, 0, 0}, {Do::Resize, 300, 200}, {Do::Move, 330, 10}},
    {{Do::Thumb, 0, 195}, {Do::Arrow, 0, 0}},
    {{Do::Press, 0, 0}, {Do::Move, 526, -119}, {Do::Move, 435, 490}},
};

TEST(ModelReplays, EachStepShowsWhatTheModelSays) {
    for (std::size_t index = 0; index < kReplays.size(); ++index) {
        Session session;
        model::Editor m = startingEditor();
        for (std::size_t at = 0; at < kReplays[index].size(); ++at) {
            const Step& s = kReplays[index][at];
            ASSERT_TRUE(possible(m, s)) << "replay " << index << ", step " << at;
            model::Editor after = m;
            model::apply(after, s);
            session.take(m, s);
            m = after;
            EXPECT_EQ(session.differences(m), "")
                << "replay " << index << ", step " << at << ": " << rowOf(s);
        }
    }
}

} // namespace
