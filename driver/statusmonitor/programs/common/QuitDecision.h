// The print-time monitor's plain rules: ready statuses, the quit decision of a fired quit
// timer, the placeholder jobs that count as none, the poll interval's bounds, the job IDs it
// passes on, and the status-window program's parameter text.
#pragma once

#include <cstdint>
#include <string>

// 1, 4, 7, 9, 13 and 500-899.
bool IsReadyStatus(uint32_t status);
// Neither ready nor 11 nor 14.
bool IsErrorStatus(uint32_t status);

struct QuitLimits {
    uint32_t timeOutCount = 10;            // "TimeOutCount"
    uint32_t timeOutCountConfirmErr = 3;   // "TimeOutCountConfirmErr"
    uint32_t timeOutCountReadyErr = 1;     // "TimeOutCountReadyErr"
};

struct QuitInputs {
    bool printing = false;      // print state 2
    uint32_t status = 1;        // simple status number
    int paused = 0;             // the queue's pause state (1 paused)
    int jobState = 0;           // jobs: 1 some, 0 none, negative unreadable
    uint32_t sameStatus = 0;    // same-status counter
    uint32_t quitCount = 0;     // quit counter
};

enum class QuitAnswer { Keep, KeepAndStopTimer, KeepAndCount, Quit };
// The decision at a fired quit timer.
QuitAnswer DecideQuit(const QuitInputs& in, const QuitLimits& limits);

// A document name of a placeholder job ("Local DownLevel Document", "<<<*** Checking printer
// status. ***>>>", ASCII case ignored).
bool IsPlaceholderJob(const std::wstring& document);

// The poll interval in seconds: a value above 300 or below 2 becomes 10.
int BoundPollInterval(long long seconds);

// A job ID with anything but decimal digits becomes "0".
std::wstring DigitsOrZero(const std::wstring& id);

// The status-window program's parameter file (printer, port and model carry their lengths).
std::wstring PopupParameterText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                                const std::wstring& jobId, const std::wstring& genuineJobId, const std::wstring& epm,
                                bool withEpm);
