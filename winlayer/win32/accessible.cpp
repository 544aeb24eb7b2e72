// SPDX-License-Identifier: MIT
// What assistive technology asks a window about: the system's standard object for it (its place,
// state, children and actions), with the name, value, role or state bits given here. Where the
// system has no standard object (Wine's has none for a window's scroll bars), a scroll bar is
// described here from the system's own account of it.
#include "winlayer/win32/native_p.h"

#include <oleacc.h>

#include <new>

namespace winlayer::detail {
namespace {

// oleacc.dll and ole32.dll are loaded from the system folder when a client first asks, not
// imported: nothing but Windows' own core DLLs is resolved at start-up.
template <typename Function> Function find(HMODULE module, const char* name) {
    // A null module, from a library that did not load, gives a null function, so a caller can look
    // up every name first and test the results together.
    if (!module)
        return nullptr;
    // Through the generic function type, which the compiler accepts any function type from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// The libraries are never freed: the pointers kept here must stay valid as long as any object
// handed to a client, so the module handles can be dropped after the lookups.
struct Functions {
    Functions() {
        const HMODULE oleacc =
            ::LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE ole32 = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE oleaut32 =
            ::LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        createStandard =
            find<decltype(&::CreateStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        resultFromObject = find<decltype(&::LresultFromObject)>(oleacc, "LresultFromObject");
        allocateString = find<decltype(&::SysAllocString)>(oleaut32, "SysAllocString");
        // Needed only once, so it is not kept as a member. It is called last in the chain below:
        // COM is not set up when another function is missing. A thread already set up the same way
        // answers S_FALSE, which counts as success; one set up for the other threading model
        // answers an error, and usable stays false.
        const auto initialize = find<decltype(&::CoInitializeEx)>(ole32, "CoInitializeEx");
        // The object is handed over by COM, which this thread then needs; it stays set up for the
        // program's life, as the windows do.
        usable = createStandard && resultFromObject && allocateString && initialize &&
                 SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    }

    decltype(&::CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&::LresultFromObject) resultFromObject = nullptr;
    decltype(&::SysAllocString) allocateString = nullptr;
    bool usable = false;
};

// Loads at the first call, and COM is set up for the thread that makes that call. A failed load is
// not tried again.
const Functions& functions() {
    static const Functions loaded;
    return loaded;
}

// An object's elements are asked for through the same methods, told apart by child id. The answers
// given here are for the object itself, so any other id goes to the standard object. The type is
// tested first because lVal means nothing for another type.
bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

bool isScrollBar(LONG object) {
    return object == OBJID_HSCROLL || object == OBJID_VSCROLL;
}

// The caller owns the string and frees it. An empty text is still an allocated string and gives
// S_OK; null comes only from a failed allocation. The text is not worked out when there is nowhere
// to put it.
HRESULT giveText(const std::function<std::wstring()>& text, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = functions().allocateString(text().c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Answers from mAnswers first, then from the standard object, and without one from
// GetScrollBarInfo. accessibleObject makes one without a standard object only for a scroll bar,
// and the fallbacks below rely on that. It lives on the heap and deletes itself when its last
// reference goes.
class NamedObject final : public IAccessible {
public:
    // Takes over the caller's reference to standard, which Release gives back; it is not counted
    // again here.
    NamedObject(HWND window, LONG object, IAccessible* standard, AccessibleAnswers answers)
        : mWindow(window)
        , mObject(object)
        , mStandard(standard)
        , mAnswers(std::move(answers)) {}
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three. COM requires the reference handed out to be counted, and the pointer to be null
        // when the interface is refused.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A plain count, not an interlocked one: it relies on calls arriving on the thread that owns
    // the object, as COM arranges for clients of a single-threaded apartment.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because the member is gone after the delete below.
        const ULONG left = --mReferences;
        if (left == 0) {
            if (mStandard)
                mStandard->Release();
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (isSelf(child) && mAnswers.name)
            return giveText(mAnswers.name, name);
        return mStandard ? mStandard->get_accName(child, name) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (isSelf(child) && mAnswers.value)
            return giveText(mAnswers.value, value);
        return mStandard ? mStandard->get_accValue(child, value) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        // A role of 0 means none was given. A given role wins; otherwise the standard object is
        // asked, and without one the object can only be a scroll bar.
        const LONG given = mAnswers.role ? mAnswers.role : mStandard ? 0 : ROLE_SYSTEM_SCROLLBAR;
        if (!isSelf(child) || !given)
            return mStandard ? mStandard->get_accRole(child, role) : E_INVALIDARG;
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = given;
        return S_OK;
    }
    // A window gone answers 0, and the standard object then its own error.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (mStandard) {
            const HRESULT result = mStandard->get_accState(child, state);
            // The function receives the standard object's bits and returns the ones to report, so
            // it can add to them or clear some. It runs only on a successful answer that really
            // holds a number.
            if (SUCCEEDED(result) && isSelf(child) && state && state->vt == VT_I4 && mAnswers.state)
                state->lVal = mAnswers.state(state->lVal);
            return result;
        }
        if (!state)
            return E_POINTER;
        // GetScrollBarInfo fails unless cbSize is set first.
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof(bar);
        if (!::GetScrollBarInfo(mWindow, mObject, &bar))
            return E_FAIL;
        state->vt = VT_I4;
        // Element 0 is the state of the bar as a whole; the others are for its arrows, page areas
        // and thumb. The bits are already the STATE_SYSTEM ones this method reports, so they need
        // no translation.
        state->lVal = static_cast<LONG>(bar.rgstate[0]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        if (mStandard)
            return mStandard->accLocation(left, top, width, height, child);
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof(bar);
        if (!left || !top || !width || !height)
            return E_POINTER;
        // The rectangle is in screen coordinates, as accLocation must answer, but gives edges
        // where a size is wanted: left 100 and right 117 make a width of 17.
        if (!::GetScrollBarInfo(mWindow, mObject, &bar))
            return E_FAIL;
        *left = bar.rcScrollBar.left;
        *top = bar.rcScrollBar.top;
        *width = bar.rcScrollBar.right - bar.rcScrollBar.left;
        *height = bar.rcScrollBar.bottom - bar.rcScrollBar.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (mStandard)
            return mStandard->get_accChildCount(count);
        // A bar described here is a single element: its arrows and thumb are not offered as
        // children, which agrees with get_accChild refusing every id.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }

    // The rest is the standard object's, where there is one.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return mStandard ? mStandard->GetTypeInfoCount(count) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return mStandard ? mStandard->GetTypeInfo(index, locale, info) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return mStandard ? mStandard->GetIDsOfNames(iid, names, count, locale, ids) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) override {
        return mStandard ? mStandard->Invoke(id, iid, locale, flags, parameters, result, exception,
                                             badArgument)
                         : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (mStandard)
            return mStandard->get_accParent(parent);
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        // S_FALSE with a null pointer is how an object says that it has no parent to give.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return mStandard ? mStandard->get_accChild(child, object) : E_INVALIDARG;
    }
    // From here on, DISP_E_MEMBERNOTFOUND is the answer without a standard object: to a client it
    // means that the object does not support the property or action, not that the call went wrong.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return mStandard ? mStandard->get_accDescription(child, description)
                         : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return mStandard ? mStandard->get_accHelp(child, help) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return mStandard ? mStandard->get_accHelpTopic(file, child, topic) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return mStandard ? mStandard->get_accKeyboardShortcut(child, shortcut)
                         : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return mStandard ? mStandard->get_accFocus(child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return mStandard ? mStandard->get_accSelection(children) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return mStandard ? mStandard->get_accDefaultAction(child, action) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return mStandard ? mStandard->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return mStandard ? mStandard->accNavigate(direction, start, end) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return mStandard ? mStandard->accHitTest(x, y, child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return mStandard ? mStandard->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
    }
    // Passed on only: where mAnswers.name is set, get_accName keeps answering from it whatever is
    // put here.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return mStandard ? mStandard->put_accName(child, name) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return mStandard ? mStandard->put_accValue(child, value) : DISP_E_MEMBERNOTFOUND;
    }

private:
    // Private, so that only Release can end the object: it cannot be made on the stack or deleted
    // while a client still holds it.
    ~NamedObject() = default;

    // The window and object id are used only to ask for the scroll bar's details when mStandard is
    // null.
    HWND mWindow;
    LONG mObject;
    IAccessible* mStandard; // null where the system has none
    // An empty function, or a role of 0, leaves that property to the standard object.
    AccessibleAnswers mAnswers;
    // The first reference belongs to the creator, accessibleObject, which gives it up once the
    // result holds its own.
    ULONG mReferences = 1;
};

} // namespace

// Makes the reply to WM_GETOBJECT for one part of the window; wParam is that message's, passed on
// unchanged because LresultFromObject needs it. Every failure gives 0, meaning no object, so a
// caller has one value to test.
LRESULT accessibleObject(HWND window, WPARAM wParam, LONG object, AccessibleAnswers answers) {
    const Functions& system = functions();
    if (!system.usable)
        return 0;
    IAccessible* standard = nullptr;
    // After a failure only the null pointer is looked at, so it is set again here whatever the
    // call left in it.
    if (FAILED(system.createStandard(window, object, __uuidof(IAccessible),
                                     reinterpret_cast<void**>(&standard))))
        standard = nullptr;
    // Keeps the rule NamedObject depends on: no standard object means a scroll bar.
    if (!standard && !isScrollBar(object))
        return 0;
    auto* named = new (std::nothrow) NamedObject(window, object, standard, std::move(answers));
    if (!named) {
        // No NamedObject took the reference over, so it is given back here.
        if (standard)
            standard->Release();
        return 0;
    }
    // The result holds its own reference to the object.
    const LRESULT result = system.resultFromObject(__uuidof(IAccessible), wParam, named);
    // If making the result failed, this was the last reference, and the object goes together with
    // the standard one it holds.
    named->Release();
    // LresultFromObject reports an error as a negative code in the result itself, which must not
    // be passed on as if it stood for an object.
    return FAILED(result) ? 0 : result;
}

} // namespace winlayer::detail
