// The library instance of Ashgrove.dll: the SDK main object (made on first use, never in
// DllMain, and never destroyed there: nothing is joined under the loader lock), the instance
// mutex that marks the library as loaded, and a module reference held while printers are open,
// so the code stays mapped while their threads run after the client freed the library.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/handles.h"

class CQRMSDKMain;

// The instance mutex: a name in the session namespace without further backslashes.
#define ASHGROVE_INSTANCE_MUTEX L"Local\\Y0S2Y442-633T-9w63-P7O9-39619976JEWH-KV470"

class CAshgroveApp {
public:
    CAshgroveApp();
    void InitInstance(HMODULE module);
    void CloseInstanceMutex();
    bool HasInstanceMutex();
    void PrinterOpened();
    void PrinterClosed();

private:
    HMODULE m_module = nullptr;
    std::mutex m_lock;
    kv::platform::UniqueHandle m_hInstanceMutex;
    int m_nOpen = 0;
    HMODULE m_held = nullptr;  // let go by a thread whose start is FreeLibrary (PrinterClosed)
};

CAshgroveApp& AshgroveApp();
CQRMSDKMain& AshgroveSDK();
