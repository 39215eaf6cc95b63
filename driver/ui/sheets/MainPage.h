// The first page of the printing preferences, "Main" (template 900): what this build of the page
// does. It holds the status-monitor suppression lock of the driver-side utility library from its
// initialisation to its destruction, shows the driver version, disables "Display Printer Status"
// when status monitoring is switched off, starts the maintenance tool, shows and changes
// orientation, copies and collate with their pictures, and keeps every input control disabled on
// a sheet opened without permission to change settings. The other groups join it as they are built. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>

#include "platform/handles.h"

namespace kv::driverui {

class CData;
class CQYRes;

// What a sheet keeps while it is open (the parts the main page uses so far).
struct CSheetState {
    CData* settings = nullptr;          // the live settings object
    CQYRes* resources = nullptr;        // the sheet's resource set
    bool permission = true;             // settings may be changed
    std::uint32_t startPageMarker = 0;  // the DEVMODE's start-page marker ('QYAD', ...)
    int paperTypeItemHeight = -1;       // remembered height of list 2103's selection field
    HWND mainPage = nullptr;            // stored at the end of the main page's initialisation
};

class CPropMain {
public:
    static constexpr int kDialogId = 900;
    ~CPropMain();
    void OnInitDialog(HWND window, CSheetState* state);
    void OnDestroy();
    void OnPaint();
    void OnCommand(WORD id, WORD code);
    void OnDrawItem(const DRAWITEMSTRUCT* item);
    // Every group shows the live settings again.
    void UpdateControls();
    // 1 when the tool was started.
    int RunMaintenanceTool();

private:
    using LockFn = void* (*)();
    using UnlockFn = bool (*)(void*);
    void SetUpSuppressionLock();
    void ShowVersionText();
    void SetUpCopies();
    // The groups' commands: 1 when the settings changed.
    int OnOrientationCommand();
    int OnCopiesCommand(WORD code);
    int OnCollateCommand();
    void RefreshCopies();

    HWND m_hWnd = nullptr;
    CSheetState* m_pState = nullptr;
    platform::UniqueModule m_hZulModule;
    LockFn m_fnLockStmOff = nullptr;
    UnlockFn m_fnUnLockStmOff = nullptr;
    void* m_hLock = nullptr;
    bool m_bWritingCopies = false;  // the copies group is writing its edit itself
};

// The dialog procedure of template 900 (the page parameter: a CSheetState).
INT_PTR CALLBACK MainPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
