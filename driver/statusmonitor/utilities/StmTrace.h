// The status monitor's trace log: every method opens a CStmTrace scope with its qualified name;
// all scopes of all status-monitor processes write to one UTF-16 file ("Ulvex4.LOG" in
// <common app data>\Norda\Ulvex), each line with process id, thread id and time, indented by the
// process's nesting depth. Lines of all writers (scopes, TraceToFile, TraceHexDump) are
// serialised by the named mutex "Global\STMNestLog", waited on with a bound, and written in
// one write each to a file opened for shared writing, so no line is lost or interleaved.
// While tracing is off a scope costs one flag test.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>

// The process-wide switch: on when HKCU "Software\Norda\Ulvex" has a non-zero DWORD "log".
// Read once by the status module's start (StmReadTraceSwitch); tests set it directly.
bool StmReadTraceSwitch();
void StmSetTraceEnabled(bool on);
bool StmTraceEnabled();
// The trace log's path: <common app data>\Norda\Ulvex\Ulvex4.LOG, "C:\Ulvex4.LOG" without that
// folder. Tests put it elsewhere (empty: back to the real one).
CStmString StmTraceLogPath();
void StmSetTraceLogPathForTests(const wchar_t* path);
// The nesting depth of the process's open scopes.
int StmTraceDepth();
// How long a writer waits for the log's mutex before it drops its text (ms, clock seam).
constexpr uint32_t kStmTraceMutexWaitMs = 5000;

class CStmTrace {
public:
    explicit CStmTrace(const wchar_t* scope, const wchar_t* unused = nullptr);
    ~CStmTrace();
    CStmTrace(const CStmTrace&) = delete;
    CStmTrace& operator=(const CStmTrace&) = delete;

    // One line: prefix, two blanks per nesting depth, the formatted text (which brings its own
    // line end).
    void Trace(const wchar_t* format, ...);
    // The title and the bytes as upper-case hex pairs, blank-separated, ending in a line feed.
    void TraceHex(const uint8_t* data, int count, const wchar_t* title);

    const CStmString& LogPath() const { return m_strLogPath; }
    uint32_t ProcessId() const { return m_dwProcessId; }
    uint32_t ThreadId() const { return m_dwThreadId; }

    // The prefix of a line written at a tick count (ms).
    static CStmString Prefix(uint32_t processId, uint32_t threadId, uint64_t tickMs);

private:
    CStmString m_strLogPath;  // empty while tracing is off
    int m_nDepthSlot = 0;
    uint32_t m_dwProcessId = 0;
    uint32_t m_dwThreadId = 0;
};

// Appends the formatted text to the scope's log file as it is (no prefix, no indentation).
void TraceToFile(const CStmTrace& scope, const wchar_t* format, ...);
// A titled hex and character dump of the bytes, 16 per row (nothing for null data or a negative
// count).
void TraceHexDump(const CStmTrace& scope, const uint8_t* data, int count, const wchar_t* title);
