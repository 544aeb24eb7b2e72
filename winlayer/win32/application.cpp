// SPDX-License-Identifier: MIT
// The Win32 backend: its Driver (the contract: winlayer/backend.h; the walk through it:
// docs/backends.md).
// Implemented:
// - application and loop: ApplicationObject with the message loop, executableDirectory,
//   showErrorBox and the Driver here; quitEvents (form.cpp).
// - window: FormWindow (form.cpp), tool windows' activation (desktop.cpp), LabelWindow
//   (label.cpp); the one window procedure and the helpers of native_p.h (window.cpp); the
//   private window messages (messages_p.h).
// - client pixels: the client's FramebufferView in a DIB section (its AllocatePixels), shown by
//   showFramebuffer (window.cpp); decodeResource (picture.cpp).
// - pointer and keys in: the window's messages to FormEvents (form.cpp), with the moves Windows
//   merged (movehistory.cpp).
// - the controls: Sorvane's bars (sorvane/win32/sorvane.cpp), Plinket
//   (plinket/win32/plinket.cpp).
// - message boxes: the notices (notice.cpp).
// Not implemented: nothing of the contract.
// Not here: the pointer entries and path (FormEvents, winlayer/runtime_p.h) and the framebuffer
// (shared).
#include "winlayer/application.h"

#include "winlayer/backend.h"
#include "winlayer/runtime_p.h"
#include "winlayer/win32/native_p.h"

#include <fcntl.h>
#include <imm.h>
#include <io.h>

#include <cstdio>

#include <stdexcept>
#include <string>

namespace winlayer {
namespace {

constexpr wchar_t kTitle[] = L"Tile Map Editor";

// A sentence in a box starts with a capital; the line on standard error stays as it is.
std::wstring boxText(const std::string& text) {
    std::wstring message = detail::wide(text);
    if (!message.empty())
        ::CharUpperBuffW(message.data(), 1);
    return message;
}

// No window of the program takes text, so none needs an input method: keys reach it as they are,
// never taken into a composition, and Wine's input method library starts no COM (ole32, combase,
// rpcrt4, which Wine would resolve beside the program first) as each window becomes active. Set
// before the first window; imm32 is already loaded by user32, so this loads nothing.
void disableInputMethod() {
    const HMODULE imm = ::LoadLibraryExW(L"imm32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!imm)
        return;
    // Through the generic function type, which the compiler accepts any function type from.
    const auto disable = reinterpret_cast<decltype(&::ImmDisableIME)>(
        reinterpret_cast<void (*)()>(::GetProcAddress(imm, "ImmDisableIME")));
    if (disable)
        disable(static_cast<DWORD>(-1)); // every thread of the program
}

bool isFolder(HANDLE handle) {
    FILE_STANDARD_INFO information{};
    return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandleEx(handle, FileStandardInfo, &information,
                                          sizeof(information)) &&
           information.Directory;
}

// Under Wine a standard stream closed when the program was started holds whatever Wine's loader
// opened first in its place: the current folder, then its own connections to the Wine server,
// whose protocol a line written there breaks (the program, and every program of the prefix,
// then hangs). No standard stream is a folder otherwise, so one that is shows it: standard error
// then goes nowhere. (On Windows a closed stream has no handle, and writing to it fails.)
void keepStandardErrorOffWineFiles() {
    const bool filledByWine = isFolder(::GetStdHandle(STD_INPUT_HANDLE)) ||
                              isFolder(::GetStdHandle(STD_OUTPUT_HANDLE)) ||
                              isFolder(::GetStdHandle(STD_ERROR_HANDLE));
    if (!filledByWine)
        return;
    const int nowhere = ::_open("NUL", _O_WRONLY);
    if (nowhere < 0)
        return;
    ::_dup2(nowhere, _fileno(stderr));
    ::_close(nowhere);
    ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(_fileno(stderr))));
}

} // namespace

namespace win32 {

// Windows takes the program's name, version and icon from the executable's resources
// (app/tilemap-editor.rc.in, made from the same id, version and mosaic as the Linux desktop's), and
// groups its windows on the taskbar by the executable. An explicit AppUserModelID would load
// shell32 at start-up (a cost bench/README.md gives; Wine ignores the id) to say no more than that.
ApplicationObject::ApplicationObject(int /*argc*/, char** /*argv*/, const Identity& /*identity*/) {
    keepStandardErrorOffWineFiles();
    // Nothing from the program's folder or the current folder is ever loaded as code.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    disableInputMethod();
    // Registered now, so that posting a notice never fails for want of its window class.
    detail::prepareNotices();
}

int ApplicationObject::runEvents() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got < 0)
            return 1;
        detail::handleQueued(message);
    }
}

} // namespace win32

namespace {

std::filesystem::path executableDirectory() {
    // UTF-16 all the way, so any folder name reaches the file API unchanged; the buffer grows
    // until the name fits (long paths may exceed MAX_PATH).
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            throw std::runtime_error("cannot find the folder of the program");
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

} // namespace

namespace detail {

void handleQueued(MSG& message) {
    // Tab moves between a form's buttons, as in a dialog.
    HWND active = ::GetActiveWindow();
    if (active && ::IsDialogMessageW(active, &message))
        return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void showErrorBox(Severity severity, const std::string& text) {
    if (severity == Severity::Fatal) {
        // Unowned, so centred on the screen: a fatal error comes before any window is shown.
        ::MessageBoxW(nullptr, boxText(text).c_str(), kTitle, MB_OK | MB_ICONERROR);
        return;
    }
    postNotice(kTitle, boxText(text));
}

constinit const Driver driver{
    .makeApplication = makeNative<win32::ApplicationObject>,
    .quitEvents = quitEvents,
    .executableDirectory = executableDirectory,
    .makeForm = makeNative<win32::FormWindow>,
    .makeLabel = makeNative<win32::LabelWindow>,
    .decodeResource = decodeResource,
    .showErrorBox = showErrorBox,
};

} // namespace detail
} // namespace winlayer
