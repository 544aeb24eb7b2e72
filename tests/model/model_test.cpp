// SPDX-License-Identifier: MIT
// Random runs of user actions through the test driver, each step compared with the model
// (model.h): the cells, the offsets, the bars, the pointer state, the palette's label, looks and
// focus, and every client pixel. A failing run is shrunk by RapidCheck to a shortest sequence,
// printed as rows for kReplays below. TILEMAP_RANDOM_SEED picks the seed, TILEMAP_RANDOM_ACTIONS
// the longest run, TILEMAP_RANDOM_RUNS the number of runs.
#include "model.h"

#include "../behaviour/fixture.h"

#include "plinket/plinket.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

namespace {

// One user action; a and b are its numbers (a position, a size, a tile, a key, a count).
enum class Do {
    Move,            // the pointer to (a, b) on the map window
    Press,           // button a down where the pointer is
    Release,         // button a up
    Click,           // a click on tile button a
    Hover,           // the pointer onto tile button a
    Key,             // key a in the palette
    ActivatePalette, // a click on the palette's window
    ActivateMap,     // a click on the map window's frame
    ClosePalette,    // the window system's close request to the palette
    Resize,          // the map window's client to a x b
    Arrow,           // a scroll arrow: a horizontal (1) or vertical (0), b forward (1) or back
    Page,            // a click in a trough, as Arrow
    Thumb,           // the scroll box of bar a dragged to b
    Wheel,           // b notches of the wheel of kind a
};

struct Step {
    Do kind;
    int a = 0;
    int b = 0;
};

const char* nameOf(Do kind) {
    static const char* const names[] = {
        "Move",        "Press",        "Release", "Click", "Hover", "Key",   "ActivatePalette",
        "ActivateMap", "ClosePalette", "Resize",  "Arrow", "Page",  "Thumb", "Wheel"};
    return names[static_cast<int>(kind)];
}

std::string rowOf(const Step& step) {
    return std::string("{Do::") + nameOf(step.kind) + ", " + std::to_string(step.a) + ", " +
           std::to_string(step.b) + "}";
}

#ifdef _WIN32
// Where an activation of the palette puts the focus (button 0 the first time, later the button that
// last had it) is not yet so on Windows, where the change that makes it so is under way: there the
// focus after an activation is not compared, and no key is pressed until a click gives the focus.
constexpr bool kActivationFocuses = false;
#else
constexpr bool kActivationFocuses = true;
#endif

// The smallest client the window system gives, found by a resize to 1 x 1 at the start.
struct Minimum {
    int width = 1, height = 1;
};
Minimum gMinimum;

// Whether the step can be taken by a user in this state.
bool possible(const model::Editor& m, const Step& s) {
    switch (s.kind) {
    case Do::Move:
        // A move goes somewhere else: the window systems report no move to where the pointer is.
        if ((s.a == 0 && s.b == 0) || (s.a == m.pointerX && s.b == m.pointerY))
            return false;
        // With no button down, moves outside the client go to other windows.
        return m.anyHeld() || (s.a >= 0 && s.b >= 0 && s.a < m.width && s.b < m.height);
    case Do::Press:
        return !m.held[std::size_t(s.a)] && m.pointerInside();
    case Do::Release:
        return m.held[std::size_t(s.a)];
    case Do::Click:
    case Do::Hover:
    case Do::Arrow:
        // The pointer is the map window's while a button is down on it.
        return !m.anyHeld();
    case Do::Key:
        return m.paletteActive && (kActivationFocuses || !m.focusByActivation);
    case Do::Thumb:
        return s.b >= 0 && s.b <= (s.a ? m.horizontalMaximum() : m.verticalMaximum());
    default:
        return true;
    }
}

void apply(model::Editor& m, const Step& s) {
    if (s.kind != Do::Hover && s.kind != Do::Key && s.kind != Do::ActivatePalette &&
        s.kind != Do::ActivateMap && s.kind != Do::ClosePalette)
        m.hotKnown = false; // the windows systems differ in when a button hears the pointer left
    switch (s.kind) {
    case Do::Move:
        m.move(s.a, s.b);
        break;
    case Do::Press:
        m.press(model::Button(s.a));
        break;
    case Do::Release:
        m.release(model::Button(s.a));
        break;
    case Do::Click:
        m.click(s.a);
        break;
    case Do::Hover:
        m.hover(s.a);
        break;
    case Do::Key:
        m.key(model::Key(s.a));
        break;
    case Do::ActivatePalette:
        m.activatePalette();
        break;
    case Do::ActivateMap:
        m.activateMap();
        break;
    case Do::ClosePalette:
        break; // ignored
    case Do::Resize:
        // The window system gives no client smaller than its minimum.
        m.resize(std::max(s.a, gMinimum.width), std::max(s.b, gMinimum.height));
        break;
    case Do::Arrow:
        m.arrow(s.a != 0, s.b != 0);
        break;
    case Do::Page:
        m.page(s.a != 0, s.b != 0);
        break;
    case Do::Thumb:
        m.scrollTo(s.a != 0, s.b);
        break;
    case Do::Wheel:
        m.wheel(model::Wheel(s.a), s.b);
        break;
    }
}

// A size along one axis that reaches the corners: tiny, about the scroll range and the map, or
// any up to 1000.
rc::Gen<int> genSize() {
    return rc::gen::weightedOneOf<int>(
        {{2, rc::gen::inRange(1, 60)},
         {3, rc::gen::element(300, 400, 435, 779, 780, 781, 818, 819, 820)},
         {4, rc::gen::inRange(1, 1001)}});
}

constexpr int kHoverWeight = 1;
constexpr int kArrowWeight = 3;

rc::Gen<Step> genStep(const model::Editor& m) {
    using rc::gen::inRange;
    const auto step = [](Do kind, rc::Gen<int> a, rc::Gen<int> b) {
        return rc::gen::map(rc::gen::pair(std::move(a), std::move(b)),
                            [kind](std::pair<int, int> ab) {
                                return Step{kind, ab.first, ab.second};
                            });
    };
    const auto none = rc::gen::just(0);
    // Moves: a pixel on, a jump anywhere in the client, and while painting beyond it, left of and
    // above it too.
    const int reach = m.anyHeld() ? 120 : 0;
    const auto nearX =
        inRange(std::max(m.pointerX - 2, -reach), std::min(m.pointerX + 3, m.width + reach));
    const auto nearY =
        inRange(std::max(m.pointerY - 2, -reach), std::min(m.pointerY + 3, m.height + reach));
    const auto anyX = rc::gen::weightedOneOf<int>(
        {{3, inRange(-reach, m.width + reach)},
         {1, rc::gen::element(0, m.width - 1, -reach, m.width + reach - 1)}});
    const auto anyY = rc::gen::weightedOneOf<int>(
        {{3, inRange(-reach, m.height + reach)},
         {1, rc::gen::element(0, m.height - 1, -reach, m.height + reach - 1)}});
    const int maximumX = m.horizontalMaximum(), maximumY = m.verticalMaximum();
    // Qt's test events take (0, 0) for the middle of the window: (1, 0) stands in for it.
    const auto moveTo = [](rc::Gen<int> x, rc::Gen<int> y) {
        return rc::gen::map(rc::gen::pair(std::move(x), std::move(y)), [](std::pair<int, int> at) {
            return Step{Do::Move, at.first == 0 && at.second == 0 ? 1 : at.first, at.second};
        });
    };
    return rc::gen::weightedOneOf<Step>({
        {12, moveTo(nearX, nearY)},
        {8, moveTo(anyX, anyY)},
        {5, step(Do::Press, inRange(0, 3), none)},
        {5, step(Do::Release, inRange(0, 3), none)},
        {3, step(Do::Click, inRange(0, model::kTiles), none)},
        {kHoverWeight, step(Do::Hover, inRange(0, model::kTiles), none)},
        {4, step(Do::Key, inRange(0, 9), none)},
        {1, step(Do::ActivatePalette, none, none)},
        {1, step(Do::ActivateMap, none, none)},
        {1, step(Do::ClosePalette, none, none)},
        {3, step(Do::Resize, genSize(), genSize())},
        {kArrowWeight, step(Do::Arrow, inRange(0, 2), inRange(0, 2))},
        {2, step(Do::Page, inRange(0, 2), inRange(0, 2))},
        {2, rc::gen::map(rc::gen::pair(inRange(0, 2), rc::gen::element(0, 1, 2)),
                         [maximumX, maximumY](std::pair<int, int> which) {
                             const int maximum = which.first ? maximumX : maximumY;
                             const int to = which.second == 0   ? 0
                                            : which.second == 1 ? maximum
                                                                : maximum / 2;
                             return Step{Do::Thumb, which.first, to};
                         })},
        {2, step(Do::Wheel, inRange(0, 3), rc::gen::element(-3, -1, 1, 2))},
    });
}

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
        if (kActivationFocuses || !m.focusByActivation)
            equal(name + "focus", driver::hasFocus(shown), focused);
    }
    // Every client pixel: the tile of the cell there, or the background beyond the map.
    const std::vector<uint32_t> pixels = driver::clientPixels(*form, 0, 0, m.width, m.height);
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

// One action as a RapidCheck command: generated from the model's state, taken by the user on the
// real windows, then everything compared with the model.
struct Action final : rc::state::Command<model::Editor, Session> {
    Step step;
    explicit Action(const model::Editor& m)
        : step(*genStep(m)) {}
    void checkPreconditions(const model::Editor& m) const override { RC_PRE(possible(m, step)); }
    void apply(model::Editor& m) const override { ::apply(m, step); }
    void run(const model::Editor& m, Session& session) const override {
        model::Editor after = m;
        ::apply(after, step);
        session.take(m, step);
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
// offscreen, 50 ms under Wine (RapidCheck's runs grow from one action to the longest).
#ifdef _WIN32
constexpr int kRuns = 12, kActions = 40;
#else
constexpr int kRuns = 50, kActions = 150;
#endif

// The runs of the test command: a budget of about 10 s on two cores per backend.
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
    const bool passed = rc::check("every step as the model says", [] {
        Session session;
        rc::state::check(startingEditor(), session, [](const model::Editor& m) {
            return rc::state::gen::execOneOfWithArgs<Action>()(m);
        });
    });
    std::printf("model runs: %lld actions checked (seed %llu)\n", gActionsChecked, seed);
    EXPECT_TRUE(passed) << "replay with TILEMAP_RANDOM_SEED=" << seed
                        << "; the shrunk sequence above is a row for kReplays";
}

// Shrunk sequences kept as rows, each run through the same comparison: a jump across a narrowed
// window paints every cell on the way; an arrow click after a drag of the scroll box.
const std::vector<std::vector<Step>> kReplays = {
    {{Do::Move, 10, 10}, {Do::Press, 0, 0}, {Do::Resize, 300, 200}, {Do::Move, 330, 10}},
    {{Do::Thumb, 0, 195}, {Do::Arrow, 0, 0}},
};

TEST(ModelReplays, EachStepShowsWhatTheModelSays) {
    for (std::size_t index = 0; index < kReplays.size(); ++index) {
        Session session;
        model::Editor m = startingEditor();
        for (std::size_t at = 0; at < kReplays[index].size(); ++at) {
            const Step& s = kReplays[index][at];
            ASSERT_TRUE(possible(m, s)) << "replay " << index << ", step " << at;
            model::Editor after = m;
            apply(after, s);
            session.take(m, s);
            m = after;
            EXPECT_EQ(session.differences(m), "")
                << "replay " << index << ", step " << at << ": " << rowOf(s);
        }
    }
}

} // namespace
