// SPDX-License-Identifier: MIT
// What assistive technology learns of the tile buttons through Microsoft Active Accessibility, as
// a screen reader on Windows asks for it: each is a push button named after its tile, the selected
// one checked. The Qt
// backend's answers are checked in tests/window/accessibility_test.cpp.
#include "behaviour/fixture.h"

#include "map/tileset.h"
#include "plinket/plinket.h"
#include "plinket/win32/plinket_p.h"
#include "winlayer/win32/native_p.h"

#include <oleacc.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The object a client gets for the window's client area, released when it goes.
class Accessible {
public:
    explicit Accessible(HWND window) {
        result =
            ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&mObject));
    }
    ~Accessible() {
        if (mObject)
            mObject->Release();
    }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    IAccessible* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

    HRESULT result = E_FAIL;

private:
    IAccessible* mObject = nullptr;
};

VARIANT self() {
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

long roleOf(const Accessible& object) {
    VARIANT role{};
    return SUCCEEDED(object->get_accRole(self(), &role)) && role.vt == VT_I4 ? role.lVal : -1;
}

long stateOf(const Accessible& object) {
    VARIANT state{};
    return SUCCEEDED(object->get_accState(self(), &state)) && state.vt == VT_I4 ? state.lVal : 0;
}

std::wstring nameOf(const Accessible& object) {
    BSTR name = nullptr;
    if (FAILED(object->get_accName(self(), &name)) || !name)
        return {};
    std::wstring text(name, ::SysStringLen(name));
    ::SysFreeString(name);
    return text;
}

// The tiles whose buttons a client is told are checked.
std::vector<int16_t> checkedTiles(const Form2& palette) {
    std::vector<int16_t> checked;
    for (int16_t tile = 0; tile < 9; ++tile) {
        const Accessible button(buttonWindow(palette.abtnmTile(tile)));
        if (button && (stateOf(button) & STATE_SYSTEM_CHECKED))
            checked.push_back(tile);
    }
    return checked;
}

// The windows whose client area a screen reader was told changed state, as it hears it: from
// a hook out of the program's context, run from the test's message loop.
std::vector<HWND> gStateChanges;

void CALLBACK stateChanged(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                           DWORD) {
    if (event == EVENT_OBJECT_STATECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF)
        gStateChanges.push_back(window);
}

class StateChanges {
public:
    StateChanges() {
        gStateChanges.clear();
        mHook = ::SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr,
                                  stateChanged, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~StateChanges() {
        if (mHook)
            ::UnhookWinEvent(mHook);
    }
    StateChanges(const StateChanges&) = delete;
    StateChanges& operator=(const StateChanges&) = delete;

    explicit operator bool() const { return mHook != nullptr; }
    // How many times the window was reported since the last call; what is queued is run first.
    std::ptrdiff_t count(HWND window) {
        driver::settle();
        return std::count(gStateChanges.begin(), gStateChanges.end(), window);
    }
    void clear() { gStateChanges.clear(); }

private:
    HWINEVENTHOOK mHook = nullptr;
};

class Accessibility : public Behaviour {
protected:
    // A client sets up COM on its own thread; here it is the program's.
    void SetUp() override { mCom = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override {
        Behaviour::TearDown();
        if (SUCCEEDED(mCom))
            ::CoUninitialize();
    }

private:
    HRESULT mCom = E_FAIL;
};

TEST_F(Accessibility, EveryTileButtonIsAPushButtonNamedAfterItsTile) {
    start();
    for (int16_t tile = 0; tile < 9; ++tile) {
        SCOPED_TRACE("tile " + std::to_string(tile));
        const Accessible button(buttonWindow(palette->abtnmTile(tile)));
        ASSERT_TRUE(button) << std::hex << button.result;
        EXPECT_EQ(roleOf(button), ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(nameOf(button),
                  winlayer::detail::wide(std::string(tilemap::tileInfo(tile).name)));
        EXPECT_TRUE(stateOf(button) & STATE_SYSTEM_FOCUSABLE);
    }
}

// The rest of the answers are the system's own: a disabled button is unavailable, the focused
// one focused, and the map window stays what the system makes of it.
TEST_F(Accessibility, TheStateAndTheOtherWindowsAreTheSystemsAnswers) {
    start();
    palette->abtnmTile(4).setEnabled(false);
    const Accessible disabled(buttonWindow(palette->abtnmTile(4)));
    ASSERT_TRUE(disabled);
    EXPECT_TRUE(stateOf(disabled) & STATE_SYSTEM_UNAVAILABLE);

    driver::pressSpace(palette->abtnmTile(6));
    const Accessible focused(buttonWindow(palette->abtnmTile(6)));
    ASSERT_TRUE(focused);
    EXPECT_TRUE(stateOf(focused) & STATE_SYSTEM_FOCUSED);

    const Accessible map(winlayer::win32::window(*form));
    ASSERT_TRUE(map);
    EXPECT_NE(roleOf(map), ROLE_SYSTEM_PUSHBUTTON);
}

// The selected tile is the checked button, whether the selection comes from a click, Space or
// the palette's start; a screen reader hears each button whose state changes, and only those.
TEST_F(Accessibility, OnlyTheSelectedTilesButtonIsCheckedAndEachChangeIsAnnounced) {
    start();
    EXPECT_EQ(checkedTiles(*palette), std::vector<int16_t>{0});

    StateChanges changes;
    ASSERT_TRUE(changes);
    driver::activate(palette->abtnmTile(5));
    EXPECT_EQ(checkedTiles(*palette), std::vector<int16_t>{5});
    for (int16_t tile = 0; tile < 9; ++tile) {
        SCOPED_TRACE("tile " + std::to_string(tile));
        EXPECT_EQ(changes.count(buttonWindow(palette->abtnmTile(tile))),
                  tile == 0 || tile == 5 ? 1 : 0);
    }

    // The selected tile chosen again stays the one checked (the palette takes its look off and
    // puts it back, and each step is announced).
    driver::pressSpace(palette->abtnmTile(5));
    EXPECT_EQ(checkedTiles(*palette), std::vector<int16_t>{5});

    changes.clear();
    driver::pressSpace(palette->abtnmTile(8));
    EXPECT_EQ(checkedTiles(*palette), std::vector<int16_t>{8});
    EXPECT_EQ(changes.count(buttonWindow(palette->abtnmTile(5))), 1);
    EXPECT_EQ(changes.count(buttonWindow(palette->abtnmTile(8))), 1);
}

} // namespace
