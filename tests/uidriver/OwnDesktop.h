// A test's windows on a Wine desktop of their own, beside the rest of the program, which stays
// on the prefix's shared desktop.
//
// Wine keeps one cursor position per desktop, and every program on a desktop moves it, each from
// its own X display: a window another test program maps under its display's pointer puts the
// desktop's cursor at that pointer (the centre of a fresh display). A test that puts the cursor
// somewhere and reads it back, or has the system read it, runs its windows on a desktop of its
// own, whose cursor no other program moves. Only the thread of that part is on it: what the
// program finds of other programs' windows (a receiver, a service's window) stays on the shared
// desktop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kv::uidriver {

// Runs `body` on a new thread attached to a desktop of its own, named `name`, a hyphen and this
// process's id (two runs of a program side by side get two desktops), and returns once the
// thread has ended. Windows of the thread that `body` leaves open close with it. False, and
// `body` not run, when the desktop or the thread could not be made or the thread not attached.
bool RunOnDesktopOfItsOwn(const std::wstring& name, const std::function<void()>& body);

// The name of the desktop of the calling thread ("Default" for the shared one).
std::wstring ThreadDesktopName();

}  // namespace kv::uidriver
