// SPDX-License-Identifier: MIT
// The tile button as assistive technology sees it: the system's standard object for the window
// (the name from the window text, the state, the place, the focus), announced as a push button.
// The standard object knows the system's own button class, not ours made from it (Wine's knows
// none and calls every window a client area), so the role is given here and the rest is the
// standard object's.
#include "plinket/win32/accessible_p.h"

#include <oleacc.h>

#include <new>

namespace {

// oleacc.dll and ole32.dll are loaded from the system folder when a client first asks, not
// imported: nothing but Windows' own core DLLs is resolved at start-up.
template <typename Function> Function find(HMODULE module, const char* name) {
    if (!module)
        return nullptr;
    // Through the generic function type, which the compiler accepts any function type from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

struct Functions {
    Functions() {
        const HMODULE oleacc =
            ::LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE ole32 = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        createStandard =
            find<decltype(&::CreateStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        resultFromObject = find<decltype(&::LresultFromObject)>(oleacc, "LresultFromObject");
        const auto initialize = find<decltype(&::CoInitializeEx)>(ole32, "CoInitializeEx");
        // The object is handed over by COM, which this thread then needs; it stays set up for the
        // program's life, as the windows do.
        usable = createStandard && resultFromObject && initialize &&
                 SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    }

    decltype(&::CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&::LresultFromObject) resultFromObject = nullptr;
    bool usable = false;
};

const Functions& functions() {
    static const Functions loaded;
    return loaded;
}

bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

class PushButton final : public IAccessible {
public:
    PushButton(HWND window, IAccessible* standard)
        : mWindow(window)
        , mStandard(standard) {}
    PushButton(const PushButton&) = delete;
    PushButton& operator=(const PushButton&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --mReferences;
        if (left == 0) {
            mStandard->Release();
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!isSelf(child))
            return mStandard->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }

    // Which tile is selected is the button's alone; the other bits are the system's. A window
    // gone answers 0, and the standard object then its own error.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = mStandard->get_accState(child, state);
        if (SUCCEEDED(result) && isSelf(child) && state && state->vt == VT_I4 &&
            ::SendMessageW(mWindow, plinket::detail::kIsSelected, 0, 0))
            state->lVal |= STATE_SYSTEM_CHECKED;
        return result;
    }

    // The rest is the standard object's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return mStandard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return mStandard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return mStandard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) override {
        return mStandard->Invoke(id, iid, locale, flags, parameters, result, exception,
                                 badArgument);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return mStandard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return mStandard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return mStandard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return mStandard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return mStandard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return mStandard->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return mStandard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return mStandard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return mStandard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return mStandard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return mStandard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return mStandard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return mStandard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return mStandard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return mStandard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return mStandard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return mStandard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return mStandard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return mStandard->put_accValue(child, value);
    }

private:
    ~PushButton() = default;

    HWND mWindow;
    IAccessible* mStandard;
    ULONG mReferences = 1;
};

} // namespace

namespace plinket::detail {

LRESULT accessibleObject(HWND window, WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT)
        return 0;
    const Functions& system = functions();
    if (!system.usable)
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(system.createStandard(window, OBJID_CLIENT, __uuidof(IAccessible),
                                     reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    auto* button = new (std::nothrow) PushButton(window, standard);
    if (!button) {
        standard->Release();
        return 0;
    }
    // The result holds its own reference to the object.
    const LRESULT result = system.resultFromObject(__uuidof(IAccessible), wParam, button);
    button->Release();
    return FAILED(result) ? 0 : result;
}

} // namespace plinket::detail
