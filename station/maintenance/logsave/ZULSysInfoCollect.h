// The collectors of the log-save utility: a snapshot of the computer for the log collection.
// The basic and event-log collectors write files into the system temporary folder and delete
// them again when asked; the crash-log collector only finds the system's crash-log files.
#pragma once

#include <string>
#include <vector>

class CZULSysInfoCollect {
public:
    virtual ~CZULSysInfoCollect();
    virtual int ExecuteCollect() = 0;
    // Appends every non-empty path of the collector's files to the list; 0.
    virtual int GetCollectFiles(std::vector<std::wstring>& io_vecFiles);
    virtual bool IsDeleteCollectFile() = 0;
    // Deletes the files (when the collector deletes its own), then forgets them; 0.
    virtual int DeleteCollectFiles();
    // Removes one temporary file (no folder); 0, or -1999 on an unexpected failure.
    virtual int DeleteCollectFile(const std::wstring& in_strPath);

protected:
    std::vector<std::wstring> m_vecCollectFiles;
};

// "ZUL_SysInfo.txt": systeminfo, tasklist /v and the drive list.
class CZULSysInfoCollectBasic : public CZULSysInfoCollect {
public:
    int ExecuteCollect() override;
    bool IsDeleteCollectFile() override { return true; }
    virtual int GenerateCollectFilePath(std::wstring& out_strPath);
    virtual int ExecuteCollectSystemInfo(const std::wstring& in_strPath);
    virtual int ExecuteCollectTaskList(const std::wstring& in_strPath);
    virtual int ExecuteCollectDriveInfo(const std::wstring& in_strPath);
};

// The Dr. Watson log and dump of Windows versions up to 5 (found, never deleted).
class CZULSysInfoCollectCrushLog : public CZULSysInfoCollect {
public:
    int ExecuteCollect() override;
    bool IsDeleteCollectFile() override { return false; }
    virtual int GetDefaultWatsonPaths(std::wstring& out_strLogPath, std::wstring& out_strDmpPath);
    virtual int GetRegistryWatsonPaths(std::wstring& out_strLogPath, std::wstring& out_strDmpPath);
};

// The Application and System event logs: exported .evtx files from Windows 6 on, else backups.
class CZULSysInfoCollectEvtLog : public CZULSysInfoCollect {
public:
    int ExecuteCollect() override;
    bool IsDeleteCollectFile() override { return true; }
    virtual int CollectEventLog(int in_nIndex, bool in_bNewFormat);
    virtual int SaveEventLogFile(int in_nIndex, bool in_bNewFormat, int in_nDays, const std::wstring& in_strPath);
    virtual int SaveEventLogFileEvt(int in_nIndex, int in_nDays, const std::wstring& in_strPath);
    virtual int SaveEventLogFileEvtx(int in_nIndex, int in_nDays, const std::wstring& in_strPath);
    virtual int GenerateCollectFilePath(int in_nIndex, bool in_bNewFormat, std::wstring& out_strPath);
    virtual int EnableTokenPrivilege();
};
