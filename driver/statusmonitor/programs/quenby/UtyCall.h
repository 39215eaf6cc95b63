// CUtyCall: a printer utility of the model's utility module run on a worker thread. The named
// utility semaphore (one per printer, count 1) lets one utility run at a time, also across
// tray processes; the tray's printer checks and its shutdown wait on it.
#pragma once

#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

class CUtyCall {
public:
    CUtyCall() = default;
    ~CUtyCall();
    CUtyCall(const CUtyCall&) = delete;
    CUtyCall& operator=(const CUtyCall&) = delete;

    // True when the value names the model's utility module (the profile's UTILITY key of the
    // model's section; the profile named by the driver key's "Profile" of the printer's template).
    static bool IsUtyCallMenu(const std::wstring& driver, const std::wstring& printer, const std::wstring& model,
                              const std::wstring& value);
    // Starts the utility the value names when none runs for the printer.
    void StartUtyCall(const std::wstring& printer, const std::wstring& value);
    // 1 when no utility runs (with wait: once the running one has ended, the semaphore then
    // held until the object goes, which gives it back); 0 while one runs.
    int CheckUtyCall(bool wait);
    void UtyCallMain();
    static DWORD WINAPI UtyCallThread(void* self);

    // Raised by the worker with the entry's usage counter.
    std::function<void(int)> onCounter;

private:
    wchar_t m_text1[260] = {};
    wchar_t m_text2[260] = {};
    wchar_t m_printer[260] = {};
    wchar_t m_text3[260] = {};
    wchar_t m_module[260] = {};
    uint32_t m_unused = 0;
    uint32_t m_utilityId = 0;
    kv::platform::UniqueHandle m_hSemaphore;
    kv::platform::UniqueHandle m_hThread;
    bool m_held = false;  // taken for good by the shutdown's wait
};
