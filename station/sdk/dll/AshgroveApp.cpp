#include "station/sdk/dll/AshgroveApp.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMSDKMain.h"

CAshgroveApp::CAshgroveApp() {}

void CAshgroveApp::InitInstance(HMODULE module)
{
    m_module = module;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_hInstanceMutex) m_hInstanceMutex.reset(CreateMutexW(nullptr, FALSE, ASHGROVE_INSTANCE_MUTEX));
}

void CAshgroveApp::CloseInstanceMutex()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_hInstanceMutex.reset();
}

bool CAshgroveApp::HasInstanceMutex()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<bool>(m_hInstanceMutex);
}

void CAshgroveApp::PrinterOpened()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_nOpen++ == 0 && m_module) {
        HMODULE self = nullptr;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&AshgroveApp), &self))
            m_held = self;
    }
}

void CAshgroveApp::PrinterClosed()
{
    HMODULE release = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_nOpen > 0 && --m_nOpen == 0) {
            release = m_held;
            m_held = nullptr;
        }
    }
    // The reference goes on a thread of its own whose start is FreeLibrary itself: when it is
    // the last, the library unloads without returning into its own code.
    if (release) {
        const kv::platform::UniqueHandle thread(CreateThread(
            nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(&FreeLibrary)), release, 0, nullptr));
    }
}

CAshgroveApp& AshgroveApp()
{
    static CAshgroveApp* app = new CAshgroveApp();  // never destroyed at unload
    return *app;
}

CQRMSDKMain& AshgroveSDK()
{
    static CQRMSDKMain* sdk = [] {  // made on first use; never destroyed in DllMain
        auto* made = new CQRMSDKMain();
        // A printer object that outlives its last close keeps the library loaded like an open one.
        made->SetGraveyardHold([](int change) {
            if (change > 0) AshgroveApp().PrinterOpened();
            else AshgroveApp().PrinterClosed();
        });
        return made;
    }();
    return *sdk;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        AshgroveApp().InitInstance(module);
        ZUL_LOG(3, "IN %s", "4.3.0.4350");
    } else if (reason == DLL_PROCESS_DETACH) {
        // Only a handle is closed: nothing is joined or destroyed under the loader lock.
        AshgroveApp().CloseInstanceMutex();
    }
    return TRUE;
}
