// The emulated platform's shared state: plugged devices, the spooler job table and the user's
// region, in a file mapping of the control folder, guarded by a named mutex.
#pragma once

#include "layers/platformemu/platformemu_control.h"

#include <windows.h>

#include <cstdint>

namespace kvpe {

constexpr DWORD kMaxDevices = 16;
constexpr DWORD kMaxJobs = 256;
constexpr DWORD kMaxServices = 16;

// A service a test set: `state` for the first `queriesBefore` queries (INFINITE: always), then
// `stateAfter`.
struct SharedService {
    WCHAR name[256];
    DWORD state;
    DWORD queriesBefore;
    DWORD stateAfter;
    DWORD queries;
};

struct SharedJob {
    KvPeJob job;
    DWORD pagesPrinted;
};

struct SharedState {
    DWORD magic;
    DWORD version;
    DWORD size;
    DWORD nextJobId;
    DWORD deviceCount;
    KvUsbDeviceRecord devices[kMaxDevices];
    DWORD jobCount;
    SharedJob jobs[kMaxJobs];
    DWORD geoSet;
    GEOID geoId;
    DWORD serviceCount;
    SharedService services[kMaxServices];
};

// Holds the state's mutex for its life; state() is null when the state could not be opened.
class SharedAccess {
public:
    SharedAccess();
    ~SharedAccess();
    SharedAccess(const SharedAccess&) = delete;
    SharedAccess& operator=(const SharedAccess&) = delete;
    SharedState* state() const { return m_state; }

private:
    HANDLE m_mutex = nullptr;
    SharedState* m_state = nullptr;
};

void ResetState(SharedState& s);
// Closes the objects (and removes a private folder) when the module unloads.
void CloseShared();

}  // namespace kvpe
