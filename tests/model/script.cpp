// SPDX-License-Identifier: MIT
// The script of a model run through the real program (tests/e2e/model_e2e.py): the same
// generator as the runs through the test driver, limited to what a user's pointer and the
// screen can do there, and after each action what the model says the map window shows. One JSON
// object a line:
//   {"do": "Move", "a": 12, "b": 30, "scrollX": 0, "scrollY": 0, "width": 435, "height": 389,
//    "selected": 7, "rows": ["ABC...", ...]}
// Usage: model_script SEED ACTIONS
#include "actions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Pointer moves, presses and releases of the three buttons, clicks on the palette's buttons and
// on the scroll arrows, the wheel over the map, and resizes (no smaller than 100 pixels a side,
// above any window system's minimum). Left out: the keyboard and the focus (no window manager
// gives the palette the focus), the scroll boxes and troughs (where they lie is the style's),
// hovering (what the screen shows of it is the style's) and close requests.
bool scripted(const model::Editor& m, const model::Step& step) {
    switch (step.kind) {
    case model::Do::Move:
    case model::Do::Press:
    case model::Do::Release:
    case model::Do::Click:
    case model::Do::Arrow:
        return true;
    case model::Do::Wheel:
        // The window under the pointer takes the wheel.
        return m.pointerInside() && !m.anyHeld();
    case model::Do::Resize:
        return step.a >= 100 && step.b >= 100;
    default:
        return false;
    }
}

// One line of the script: the action, and what the map window shows after it.
void emit(const model::Editor& m, const char* action, int a, int b) {
    std::string rows;
    for (int row = 0; row < model::kCells; ++row) {
        rows += row ? ", \"" : "\"";
        for (int column = 0; column < model::kCells; ++column)
            rows += static_cast<char>('@' + m.cells[std::size_t(column)][std::size_t(row)]);
        rows += "\"";
    }
    std::printf("{\"do\": \"%s\", \"a\": %d, \"b\": %d, \"scrollX\": %d, \"scrollY\": %d, "
                "\"width\": %d, \"height\": %d, \"selected\": %d, \"rows\": [%s]}\n",
                action, a, b, m.scrollX, m.scrollY, m.width, m.height, m.selected, rows.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: model_script SEED ACTIONS\n");
        return 2;
    }
    rc::Random random(std::strtoull(argv[1], nullptr, 10));
    const int actions = std::atoi(argv[2]);
    model::Editor m;
    for (int column = 0; column < model::kCells; ++column)
        for (int row = 0; row < model::kCells; ++row)
            m.cells[std::size_t(column)][std::size_t(row)] = (column + 2 * row) % model::kTiles;
    for (int taken = 0; taken < actions;) {
        const model::Step step = model::genStep(m)(random.split(), 50).value();
        if (!scripted(m, step) || !model::possible(m, step))
            continue;
        model::apply(m, step);
        ++taken;
        emit(m, model::nameOf(step.kind), step.a, step.b);
        // A click elsewhere takes the pointer along; a user brings it back onto the map with a
        // move (which the window hears of only where it is over the client area).
        if ((step.kind == model::Do::Click || step.kind == model::Do::Arrow) && m.pointerInside()) {
            m.moveOnce(m.pointerX, m.pointerY);
            emit(m, "Return", m.pointerX, m.pointerY);
        }
    }
    return 0;
}
