// SPDX-License-Identifier: MIT
// Stops a backend's build, naming what it leaves out of winlayer/backend.h, before the linker
// would. Compiled once per backend; "backend_p.h" is the backend's own (winlayer/qt/ or
// winlayer/win32/), found through the include folder its cmake file gives this one source.
// Chosen over concepts on the Native classes: most of the contract is members of shared classes
// and free functions, whose definitions no compile-time test can see, so each backend states its
// list in one plain struct and a missing entry is a compile error that names it.
#include "backend_p.h"

namespace winlayer::backend {

static_assert(Defines::application, "the backend must define Application() and ~Application()");
static_assert(Defines::runEvents, "the backend must define Application::runEvents()");
static_assert(Defines::executableDirectory,
              "the backend must define Application::executableDirectory()");
static_assert(Defines::quitEvents, "the backend must define detail::quitEvents()");
static_assert(Defines::form, "the backend must define Form() and ~Form()");
static_assert(Defines::clientSize,
              "the backend must define Form::clientWidth() and Form::clientHeight()");
static_assert(Defines::showWindow, "the backend must define Form::showWindow()");
static_assert(Defines::closeWindow, "the backend must define Form::closeWindow()");
static_assert(Defines::windowShown, "the backend must define Form::windowShown()");
static_assert(Defines::label, "the backend must define Label");
static_assert(Defines::drawOnClient, "the backend must define Form::drawOnClient()");
static_assert(Defines::finishDrawing, "the backend must define detail::finishDrawing()");
static_assert(Defines::decodeResource, "the backend must define detail::decodeResource()");
static_assert(Defines::sorvaneMakeNative,
              "the backend must define sorvane::detail::makeNative() and Sorvane::Native");
static_assert(Defines::plinket, "the backend must define Plinket's native half");
static_assert(Defines::showErrorBox, "the backend must define detail::showErrorBox()");

} // namespace winlayer::backend
