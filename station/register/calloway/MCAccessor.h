// The automatic printer register's small road to one printer's machine control: the
// machine-control library of the module list (module id 3, x86 entry) loaded at run time, an
// instance for a queue, and its status record. Used by the wait until the printers concerned
// by a replacement are idle or asleep.
#pragma once

#include <windows.h>

#include "platform/handles.h"

#include <cstdint>

class IMachineCtrlIF;

// GetStatus without an open instance.
constexpr int kMCAccessorNoInstance = -1000;
constexpr size_t kMCAccessorStatusSize = 444;

class MCAccessor {
public:
    // Loads the library of the module list; a test may name the library to load instead. A
    // failure is logged and Open then fails.
    MCAccessor();
    explicit MCAccessor(const wchar_t* libraryPath);
    ~MCAccessor();
    MCAccessor(const MCAccessor&) = delete;
    MCAccessor& operator=(const MCAccessor&) = delete;

    // MC_CreateInstance for the queue: the machine-control result (0 on success).
    int Open(const wchar_t* queueName);
    // The 444-byte status record (written only when the reply carries the status tag): -1000
    // without an instance, else the request's result.
    int GetStatus(uint8_t* out444);

private:
    void Load(const wchar_t* path);
    using CreateInstanceFn = int (*)(const wchar_t*, IMachineCtrlIF**);
    using DeleteInstanceFn = void (*)(IMachineCtrlIF*);

    IMachineCtrlIF* m_pIMCIF = nullptr;
    kv::platform::UniqueModule m_hLibrary;
    CreateInstanceFn m_pfnCreateInstance = nullptr;
    DeleteInstanceFn m_pfnDeleteInstance = nullptr;
};
