// CStmUsageLog: the usage counters of one kind (1 status window, 2 monitoring preferences, 3 tray
// icon) for one printer, handed to the driver's usage-log module ("AppLogModule" of the
// driver-information file), which keeps one file per printer and kind named after the
// printer's serial id. Logging happens only for models whose profile section says STM_LOG=1.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// Answers of the usage-log module.
constexpr int AL_SUCCESS = 1;
constexpr int AL_ERROR_NOT_AVAILABLE = 0;
constexpr int AL_ERROR_FILE_NOT_EXIST = -1;
constexpr int AL_ERROR_TIMEOUT = -2;
constexpr int AL_ERROR_DIR_NOT_EXIST = -3;
constexpr int AL_ERROR_WRONG_VERSION_LATE = -4;
constexpr int AL_ERROR_WRONG_VERSION_OLD = -5;
constexpr int AL_ERROR_BUFFER_SMALL = -7;
// Own results.
constexpr int kUsageWrongKind = -96;
constexpr int kUsageNotSwitchedOn = -97;
constexpr int kUsageNoSerial = -98;
constexpr int kUsageFailed = -99;

constexpr int _STMLOG_DETAIL = 1;
constexpr int _STMLOG_MONITORINGPREFERENCE = 2;
constexpr int _STMLOG_TRAYICON = 3;

class CStmUsageLog : public CStmObject {
public:
    CStmUsageLog() = default;
    ~CStmUsageLog() override = default;
    CStmUsageLog(const CStmUsageLog&) = delete;
    CStmUsageLog& operator=(const CStmUsageLog&) = delete;

    int InitializeLogBuffer(int kind, const wchar_t* printerName);
    int Increment(int kind, int index, const wchar_t* printerName);
    int SetValue(int kind, int index, int value, const wchar_t* printerName);
    int WriteStmLogFile();

    int InitializeLogFile();
    int GetEscapeDeviceID();
    int CheckQuorelDatKey();
    int GetLogRuFileName(CStmString& out);
    int MergeExistReadDataAndLatestData();
    int PrGetSerialID2Private(const wchar_t* printerName, uint8_t* buffer, DWORD* size, uint8_t* kind, DWORD useCache);

    static int CounterCount(int kind);
    int Kind() const { return m_nLogKind; }
    const std::vector<int32_t>& Counters() const { return m_counters; }
    const CStmString& FileName() const { return m_strFileName; }
    const CStmString& DeviceId() const { return m_strDeviceId; }

private:
    int ReadLogStmFile(std::vector<int32_t>& stored);
    int IncrementMultiStmFile();
    int SetMultiStmFile();
    int CreateLogStmFile();
    // The kind's counted range: [1, last].
    int LastCounted() const;

    int m_nLogKind = 0;
    std::vector<int32_t> m_counters;
    std::vector<int32_t> m_readCounters;
    CStmString m_strVersion;
    CStmString m_strFileName, m_strSerialId, m_strPrinter, m_strDriver, m_strDeviceId;
    int m_nCounterCount = 0;
    int m_nMergeCount = 0;
    int m_bProfileSwitch = 0;
    CStmString m_strModulePath;
};
