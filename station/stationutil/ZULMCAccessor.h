// CMCAccessor: the printer registration's short road to one printer's machine control through
// the machine-control library (Dunmere.dll, loaded from the program's own folder): create an
// instance for a queue, read the current settings and the status, switch the periodic nozzle
// check on. One accessor per printer and task; the library is loaded and freed with it.
#pragma once

#include <windows.h>

#include "platform/handles.h"

#include <cstdint>

class CMCVariant;
class IMachineCtrlIF;

// Result of the requests when no printer is open.
constexpr int kMCAccessorNotOpen = -1000;
constexpr int kMCCurrentSettingsSize = 64;
constexpr int kMCStatusRecordSize = 444;

class CMCAccessor {
public:
    // Loads the library; a failure is logged and every Open then fails.
    CMCAccessor();
    virtual ~CMCAccessor();
    CMCAccessor(const CMCAccessor&) = delete;
    CMCAccessor& operator=(const CMCAccessor&) = delete;

    // Deletes an instance made before, then makes one for the queue.
    bool Open(const wchar_t* queueName);
    // The 64-byte current-settings record (serial number at 0, USB serial at 10, power save at
    // 52, buzzer at 56); 0 or the machine-control result. The buffer is written only when the
    // reply carries the current-settings tag.
    int GetPrinterID(uint8_t* out64);
    // The 444-byte printer status record; as above.
    int GetStatus(uint8_t* out444);
    bool PeriodicNozzleCheckOn();
    // Any request to the open printer, with the time information sent first; -1000 when no
    // printer is open, else the machine-control result.
    int Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out);

    // The library's full path: the folder of the running program, then "Dunmere.dll".
    static bool LibraryPath(wchar_t* out, DWORD capacity);

private:
    using CreateInstanceFn = int (*)(const wchar_t*, IMachineCtrlIF**);
    using DeleteInstanceFn = void (*)(IMachineCtrlIF*);

    int RequestRecord(uint32_t requestId, uint32_t tag, int size, uint8_t* out);
    void DeleteInstance();

    IMachineCtrlIF* m_pIMCIF = nullptr;
    kv::platform::UniqueModule m_hLibrary;
    CreateInstanceFn m_pfnCreateInstance = nullptr;
    DeleteInstanceFn m_pfnDeleteInstance = nullptr;
};
