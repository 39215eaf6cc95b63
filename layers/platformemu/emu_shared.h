// The emulated platform's shared state: plugged devices, the spooler job table, the user's
// region, service states, the journal of program starts and the notification icons, in a file
// mapping of the control folder, guarded by a named mutex.
#pragma once

#include "layers/platformemu/platformemu_control.h"

#include <windows.h>

#include <cstdint>

namespace kvpe {

constexpr DWORD kMaxDevices = 16;
constexpr DWORD kMaxJobs = 256;
constexpr DWORD kMaxServices = 16;
constexpr DWORD kMaxSharedLaunches = 128;
constexpr DWORD kMaxSharedAnswers = 16;
constexpr DWORD kMaxNotifyIcons = 64;
constexpr DWORD kMaxNotifyIconCalls = 128;
constexpr DWORD kMaxUserProcesses = 16;

// A start answered for every process of the folder: by file name, and for one command line
// only when byParameters is set.
struct SharedAnswer {
    WCHAR file[260];
    WCHAR parameters[1024];
    DWORD byParameters;
    DWORD exitCode;
};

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
    DWORD gone;  // printed and gone from the spooler: its own calls no longer reach it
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
    // Program starts and shell opens of every process, oldest first (the first
    // kMaxSharedLaunches since the last clear).
    DWORD launchCount;
    KvPeSharedLaunch launches[kMaxSharedLaunches];
    DWORD answerCount;
    SharedAnswer answers[kMaxSharedAnswers];
    // Notification icons shown now, and every call of every process, oldest first.
    DWORD iconCount;
    KvPeNotifyIcon icons[kMaxNotifyIcons];
    DWORD iconCallCount;
    KvPeNotifyIconCall iconCalls[kMaxNotifyIconCalls];
    DWORD iconFailures;  // the next adds that fail, as while the shell is not there yet
    // Sessions and tokens: the active console session and its user (sessionSet 0: no one is
    // logged on), whether its user token is refused, and the processes of the session list.
    DWORD sessionSet;
    DWORD activeSession;
    WCHAR sessionUser[64];
    WCHAR sessionDomain[64];
    WCHAR sessionSid[96];
    DWORD sessionTokenRefused;
    DWORD userProcessCount;
    KvPeUserProcess userProcesses[kMaxUserProcesses];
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
