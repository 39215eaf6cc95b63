// The track-bar control ("QYTrackBarLIB"): a horizontal slider with an integer range, a
// position, optional ticks and one mark, worked by mouse (thumb drag, page clicks) and keys
// (arrows with auto-repeat on timer 99, Page Up/Down, Home/End); every position change by the
// user is sent to the parent as WM_HSCROLL. Its state and rules are TrackBarState. Paint also
// answers WM_PRINTCLIENT.
#pragma once

#include "driver/statusmonitor/window/TrackBarState.h"

#include <windows.h>

constexpr wchar_t kTrackBarClass[] = L"QYTrackBarLIB";
constexpr UINT_PTR kTrackRepeatTimer = 99;

// Registers the class for the module's templates; true when it is registered.
bool RegisterTrackBarClass(HINSTANCE instance);
// The state of a track-bar window; null for another window.
const TrackBarState* TrackBarStateOf(HWND bar);
