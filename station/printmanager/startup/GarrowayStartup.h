// The print manager's start-up on Windows: the hot folder (access check, creation, the
// clean-up of the driver's work folders, the job folders found at start), the single-instance
// mutex, the machine-wide process markers, the hand-over of a printer to the running print
// manager and the user's locale. Each works on the paths it is given, so tests run it on
// folders of their own.
#pragma once

#include "station/printmanager/startup/GarrowayRules.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <windows.h>

#include "platform/handles.h"

#include <string>
#include <vector>

namespace garroway {

// A temporary file "ZUL_*" can be made, written and deleted in the folder; false for an empty
// path (logged at level 2 when the write fails).
bool CheckFolderAccess(const std::wstring& folder);

// The hot folder, or, while it does not exist, the folder that will hold it (the parent of the
// default model sub-folder, else the path itself), then its "spool" and "spool"'s "temp"
// sub-folders where they exist.
bool CheckHotFolder(const std::wstring& hotFolder);

// Makes the hot folder (modify rights for everyone when it is new), its "spool" and "temp"
// sub-folders; returns the spool folder.
std::wstring CreateHotFolder(const std::wstring& hotFolder);

// The clean-up at start: only the driver's work folders HOT\temp\exdriver* go (a work folder
// that is a link is removed as a link, never entered), so an operator's files and the job
// folders the driver finished while no print manager ran stay. With keepFiles nothing is
// deleted (only logged). The number of work folders removed (or that would be).
int CleanHotFolder(const std::wstring& hotFolder, bool keepFiles);

// A job folder of the spool folder found at start: a UUID name holding "job.dat" (or its
// taken form "job.datRN"); complete when "jobend.dat" is there too. Oldest first by the
// folder's creation time.
struct FoundJobFolder {
    std::wstring name;
    std::wstring path;
    bool complete = false;
};
std::vector<FoundJobFolder> FindJobFolders(const std::wstring& spoolFolder);

// The edition-B queues of the driver named `driverEx`: while the list cannot be read (the
// spooler lists no printer at all, or cannot be asked, as while it starts with the logon) the
// reading is repeated after a sleep of one second on the clock seam, logged
// "ZULGetPrinterList() Retry(%d)" from 0; at most 180 readings, each failure followed by its
// sleep. False when every reading failed (the list is then empty).
bool ReadPrinterList(const wchar_t* driverEx, std::vector<ZULQueueLinkInfo>& queues);

// A running process of that id whose executable's file name equals the module name (any case).
bool IsProcessAlive(DWORD processId, const std::wstring& moduleName);

// The machine-wide process marker: "procid<id>" in the marker folder, and the session-end
// marker beside it.
class CGarrowayMarker {
public:
    CGarrowayMarker(std::wstring markerFolder, std::wstring moduleName, DWORD processId = ::GetCurrentProcessId());
    // Every marker of the folder is examined: one of another live print manager refuses
    // (false); stale ones are deleted. Then this process's marker is made (false when not).
    bool MakeExclusionFile();
    void DeleteExclusionFile();
    void CreateEndSessionFile();
    const std::wstring& MarkerPath() const { return m_marker; }
    const std::wstring& EndSessionPath() const { return m_endSession; }

private:
    std::wstring m_folder, m_module, m_marker, m_endSession;
    DWORD m_processId;
};

// The single-instance mutex of the logon session.
class CSingleInstance {
public:
    explicit CSingleInstance(const wchar_t* name = kLocalMutexName) : m_name(name) {}
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;
    // True when another process of the session holds it (or it may not be opened).
    bool IsExecuted();

private:
    std::wstring m_name;
    kv::platform::UniqueHandle m_mutex;
};

// The hand-over: `dispprinter` = printer name in the settings file (flushed), then message
// 0x401 to the running print manager's main window, found by its class; serialised by the
// hand-over mutex (a running hand-over is waited for at most 5 s, on the clock seam). Nothing
// when the settings file is not known. False when no print manager window was found.
bool HandOverPrinter(const std::wstring& settingsFile, const std::wstring& printerName,
                     const wchar_t* windowClass = kWindowClass, const wchar_t* mutexName = kHandOverMutexName);

// The user's locale: date order, measurement system, decimal separator.
struct LocaleInfo {
    int dateOrder = 0;
    int measurement = 1;
    wchar_t decimal = L'.';
};
LocaleInfo GetOSLocalizeInfo();

}  // namespace garroway
