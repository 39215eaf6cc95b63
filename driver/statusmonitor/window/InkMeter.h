// The ink-meter control ("QYInkMeterLIB"): draws the fill level of one ink tank, one ink of a
// multi-colour cartridge or one maintenance box in the tank, segmented or framed look, with an
// optional warning or error mark (bitmaps 15000-15015 of the image module) and a percentage
// label. The views send it commands (WM_USER, wParam the command, lParam an InkMeterRecord*);
// its state and rules are InkMeterState. Paint also answers WM_PRINTCLIENT. Without an own
// background (command 26) every RGB(0,128,128) pixel lets the parent show through.
#pragma once

#include "driver/statusmonitor/window/InkMeterState.h"

#include <windows.h>

constexpr wchar_t kInkMeterClass[] = L"QYInkMeterLIB";

// Registers the class for the module's dialog templates; true when it is registered (also when
// it already was).
bool RegisterInkMeterClass(HINSTANCE instance);
// The state of a meter window (tests and the views' read-back); null for another window.
const InkMeterState* InkMeterStateOf(HWND meter);
// Draws the meter into a device context of its client size (what WM_PAINT copies).
void DrawInkMeter(HWND meter, HDC dc);
