/*
 * Finds or creates the correction files that belong to a printer and print mode, and hands their
 * paths to C callers. GetBRSFile and GetColorBaseFile ask the print mode document whether the
 * table applies and under which index, then get the serial number, build a cache file name from
 * both, and read the table from the printer if that file is absent. GetGrayAdjustFilePath only
 * looks for a file that already exists. Having no file to offer is a success with empty paths, so
 * callers must look at the paths as well as the return code.
 */
#include "driver/commonutility/CorrectionFiles.h"

#include "driver/commonutility/MachineControlBinding.h"
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/PrintModeFile.h"
#include "driver/commonutility/printmode/PrintModeSettings.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace kv::oakridge {

namespace {

// A directory of that name does not count. Failing to read the attributes for whatever reason also
// gives false, so callers then treat the file as absent.
bool FileExists(const std::wstring& path) {
    const DWORD attributes = kv::platform::CurrentFiles().GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The buffer behind out must hold kZULPathBufferSize characters. lstrcpynW cuts longer text and
// always ends it with a zero.
bool CopyOut(wchar_t* out, const std::wstring& text) {
    if (out == nullptr) return false;
    lstrcpynW(out, text.c_str(), kZULPathBufferSize);
    return true;
}

void ClearOut(wchar_t* out) {
    if (out != nullptr) out[0] = L'\0';
}

// Multiplying by 1000.0 first keeps the division in floating point: 25000 ticks at 10000000 per
// second give 2.5.
double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart == 0 ? 0.0 : (to.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
}

// The path of a data entry of the module list (64-bit entry).
int DataPath(int id, std::wstring& out) {
    wchar_t path[kZULPathBufferSize] = {};
    const int nRet = ZULUtilGetModulePath(id, ZULArch_x64, ZULModuleKind_Data, ZULPath_Full, path);
    if (nRet == ZULERROR_NO_ERROR) out = path;
    return nRet;
}

// Holds what differs between the two tables read from the printer, so that CacheTable can serve
// both. fileLog is a wide format that takes the path as its one argument, while fetchLog is plain
// text.
struct TableKind {
    int table;
    int pathId;
    uint32_t sizeRequest;
    uint32_t dataRequest;
    const wchar_t* fileLog;
    const char* fetchLog;
};
const TableKind kBrs = {kCorrectionTablePrintCorrect, ZULDataID_PrintCorrectCompressFile, MC_REQ_ST_GET_BRS_SIZE,
                        MC_REQ_ST_GET_BRS, L"BRS compress filename:%s", "Get BRS from printer."};
const TableKind kColorBase = {kCorrectionTableCalibration, ZULDataID_CalibrationFile, MC_REQ_ST_GET_COLORBASE_SIZE,
                              MC_REQ_ST_GET_COLORBASE, L"ColorBase filename:%s", "Get ColorBase from printer."};

// The cache file of one table: named path, fetched from the printer when it does not exist yet.
// 0 and the path; the failing step's code.
int CacheTable(const TableKind& kind, const wchar_t* queueName, const std::wstring& serial, int mediaType, int quality,
               int dataIndex, std::wstring& path, double& fetchMs) {
    int nResult = ZULERROR_NO_ERROR;
    // The locals stand before the first check because C++ does not let a goto to ZUL_EXIT jump
    // over their initialisation.
    std::vector<uint8_t> bytes;
    MachineControlBinding machine;
    LARGE_INTEGER start{}, end{};
    nResult = DataPath(kind.pathId, path);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    // path goes in as the base file of the module list and comes back as the cache file's own
    // name.
    nResult = ZULUtilMakeCorrectionFilePath(mediaType, quality, serial, dataIndex, path);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    ZUL_LOG_W(3, kind.fileLog, path.c_str());
    // nResult is already success here, and fetchMs keeps the 0 set by the caller, so the time log
    // shows no fetch on a cache hit.
    if (FileExists(path)) goto ZUL_EXIT;  // a cache file is used as it is
    QueryPerformanceCounter(&start);
    ZUL_LOG(3, "%s", kind.fetchLog);
    nResult = machine.Bind(queueName);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = machine.ReadTable(kind.sizeRequest, kind.dataRequest, dataIndex, bytes);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    // Nothing is written until the whole table has been read, so a failed read leaves no cache
    // file to be picked up by a later job.
    nResult = WriteDataFile(path, bytes.data(), bytes.size());
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    QueryPerformanceCounter(&end);
    fetchMs = Milliseconds(start, end);
ZUL_EXIT:
    return nResult;
}

}  // namespace

// False means that the table does not apply, but also that the table number is unknown, an id has
// no system counterpart or the print mode file did not load. The exported functions treat these
// alike and return success with empty paths.
bool ZULUtilIsApplyCorrecttion(int table, int driverMediaId, int driverQualityId, int& dataIndex) {
    if (table != kCorrectionTablePrintCorrect && table != kCorrectionTableCalibration) {
        ZUL_LOG(1, "ZULERROR_PARAMETER");
        return false;
    }
    int mediaSys = -1, qualitySys = -1;
    // The document is searched by system ids, so both driver ids are converted before it is
    // loaded.
    if (ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, driverMediaId, ZULIdUnitSystem, &mediaSys) != 0) return false;
    if (ZULUtilConvertID(ZULConvertTypeQuality, ZULIdUnitPrinterDriver, driverQualityId, ZULIdUnitSystem, &qualitySys) != 0)
        return false;
    PrintModeFile file;
    if (file.Load() != ZULERROR_NO_ERROR) return false;
    const bool applies = FindCorrectionIndex(*file.Document(), table, mediaSys, qualitySys, dataIndex);
    ZUL_LOG(3, "table=%d media=%d(%d) quality=%d(%d) apply=%d index=%d", table, driverMediaId, mediaSys, driverQualityId,
            qualitySys, applies ? 1 : 0, applies ? dataIndex : -1);
    return applies;
}

// Puts the serial and a key between name and extension. With serial AB12, C:\d\t.bin becomes
// C:\d\t_AB12_3.bin for index 3. A negative index uses the system media and quality ids instead,
// so 5 and 2 give C:\d\t_AB12_5_2.bin. On failure path keeps its old value.
int ZULUtilMakeCorrectionFilePath(int driverMediaId, int driverQualityId, const std::wstring& serial, int dataIndex,
                                  std::wstring& path) {
    if (path.empty()) return ZULERROR_PARAMETER;
    // drive, folder, name, extension
    size_t nameStart = path.find_last_of(L"\\/");
    nameStart = nameStart == std::wstring::npos ? 0 : nameStart + 1;
    std::wstring head = path.substr(0, nameStart), name = path.substr(nameStart), extension;
    // The dot is searched in the name alone, so one in a folder name is not taken for an
    // extension: C:\v1.2\table has none.
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) {
        extension = name.substr(dot);
        name.erase(dot);
    }
    wchar_t built[kZULPathBufferSize + 64];
    int written = 0;
    if (dataIndex >= 0) {
        written = swprintf(built, sizeof(built) / sizeof(built[0]), L"%ls%ls_%ls_%d%ls", head.c_str(), name.c_str(), serial.c_str(),
                           dataIndex, extension.c_str());
    } else {
        int mediaSys = -1, qualitySys = -1;
        int nRet = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, driverMediaId, ZULIdUnitSystem, &mediaSys);
        if (nRet != ZULERROR_NO_ERROR) return nRet;
        nRet = ZULUtilConvertID(ZULConvertTypeQuality, ZULIdUnitPrinterDriver, driverQualityId, ZULIdUnitSystem, &qualitySys);
        if (nRet != ZULERROR_NO_ERROR) return nRet;
        written = swprintf(built, sizeof(built) / sizeof(built[0]), L"%ls%ls_%ls_%d_%d%ls", head.c_str(), name.c_str(),
                           serial.c_str(), mediaSys, qualitySys, extension.c_str());
    }
    // swprintf returns a negative number when the text does not fit. A length of
    // kZULPathBufferSize or more is refused as well, because the callers' buffers also need room
    // for the closing zero.
    if (written <= 0 || written >= kZULPathBufferSize) return ZULERROR_PARAMETER;
    path = built;
    return ZULERROR_NO_ERROR;
}

// The serial becomes part of a file name, so separators, dots and spaces are refused. The explicit
// ranges admit ASCII letters and digits only, whatever the locale.
bool IsPlainSerial(const std::wstring& serial) {
    if (serial.empty()) return false;
    for (wchar_t c : serial)
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))) return false;
    return true;
}

// Prefers the registered printer information and asks the printer itself only when that lookup
// fails. Whichever source is used, the result must pass IsPlainSerial before success is returned.
// The serial argument may already be changed when an error comes back.
int GetPrinterSerial(const wchar_t* queueName, std::wstring& serial) {
    int nResult = ZULERROR_SYSTEM;
    CPrinterDBAccessor* pDB = CPrinterDBAccessor::GetInstance();
    ZUL_CHECK_BAIL(pDB != nullptr);
    {
        const int index = pDB->FindPrinterIndex(queueName);
        ZULPrinterInfo info{};
        if (index >= 0 && pDB->GetPrinterInfo(index, info)) {
            // wcsnlen stops after 512 characters even if it meets no closing zero.
            serial.assign(info.wstrSerialNo, wcsnlen(info.wstrSerialNo, 512));
        } else {
            // Not registered: the serial number of its status record.
            MachineControlBinding machine;
            std::vector<uint8_t> record;
            nResult = machine.Bind(queueName);
            ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
            nResult = machine.ReadStatus(record);
            ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
            serial.clear();
            // Zero bytes are skipped rather than ending the text, so A, B, 0, 0, 1 would give AB1.
            for (size_t i = 0; i < 10; ++i) {
                const uint8_t c = record[offsetof(QRMPrinterStatusRecord, serial) + i];
                if (c != 0) serial.push_back(static_cast<wchar_t>(c));
            }
        }
    }
    nResult = ZULERROR_PARAMETER;
    ZUL_CHECK_BAIL(IsPlainSerial(serial));
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

// Writes under a temporary name in the target's folder, flushes, and only then renames. Other jobs
// test just for the existence of the final name, so it must not appear before the content is
// complete.
int WriteDataFile(const std::wstring& path, const uint8_t* bytes, size_t size) {
    int nResult = ZULERROR_FILE_OPERATION;
    kv::platform::Files& files = kv::platform::CurrentFiles();
    LARGE_INTEGER start{}, end{};
    QueryPerformanceCounter(&start);
    ZUL_LOG_W(3, L"in_pstrFilePath=%s in_dwDataByteSize=%d", path.c_str(), static_cast<int>(size));
    // Process and thread id keep the work files of concurrent jobs apart, for example
    // t.bin.1200_7.tmp.
    const std::wstring work = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetCurrentThreadId()) + L".tmp";
    bool workMade = false;
    kv::platform::UniqueHandle file;
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so a larger size must be refused before the cast below would
    // cut it.
    ZUL_CHECK_BAIL(size <= 0xFFFFFFFFu);
    file.reset(files.CreateFile(work.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ZUL_CHECK_BAIL_VALUE(file, GetLastError());
    // Set only after CREATE_NEW succeeded, so the clean-up never deletes a work file that this
    // call did not create.
    workMade = true;
    ZUL_CHECK_BAIL_VALUE(files.WriteFile(file.get(), bytes, static_cast<DWORD>(size), &written, nullptr) && written == size,
                         GetLastError());
    ZUL_CHECK_BAIL_VALUE(files.FlushFileBuffers(file.get()), GetLastError());
    // The file was opened without sharing, so the handle must be closed before the rename can
    // succeed.
    file.reset();
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail, so the first
    // writer wins and a file in use by another job is not replaced.
    if (!files.MoveFileEx(work.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // Another job wrote the same table first: its file is complete, so it serves.
        if ((error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && FileExists(path)) {
            // workMade stays true on this path, so the exit code deletes the copy that was not
            // needed.
            ZUL_LOG_W(3, L"Cache file made meanwhile [%s]", path.c_str());
        } else {
            // nResult still holds ZULERROR_FILE_OPERATION, which is what the caller gets; the
            // Windows code is passed to the log.
            ZULLogCheckBailValue(__FILE__, __LINE__, "MoveFileEx(work, path)", static_cast<int>(error));
            goto ZUL_EXIT;
        }
    } else {
        workMade = false;
    }
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    // An early exit can arrive with the handle still open, and the deletion below would fail until
    // it is closed.
    file.reset();
    if (workMade) files.DeleteFile(work.c_str());
    QueryPerformanceCounter(&end);
    ZUL_LOG(3, "[Performance]Time of write file. %.4f(ms)", Milliseconds(start, end));
    return nResult;
}

}  // namespace kv::oakridge

using namespace kv::oakridge;

// Delivers the path of the cached compressed table and the path where its expanded form belongs.
// The expanded file is not created here; the flag tells the caller whether it already exists. Both
// path buffers must hold kZULPathBufferSize characters.
extern "C" int GetBRSFile(const wchar_t* in_strPrinterName, int in_nMediaType, int in_nPrintQuality, wchar_t* out_strCompressPath,
                          wchar_t* out_strExpandPath, uint8_t* out_bExistExpandBrs) {
    int nResult = ZULERROR_PARAMETER;
    int dataIndex = 0;
    double fetchMs = 0;
    std::wstring serial, compressed, expanded;
    LARGE_INTEGER start{}, end{};
    ZUL_CHECK_BAIL(in_strPrinterName != nullptr && out_strCompressPath != nullptr && out_strExpandPath != nullptr &&
                   out_bExistExpandBrs != nullptr);
    ZUL_LOG_W(3, L"in_strPrinterName=%s in_nMediaType=%d in_nPrintQuality=%d", in_strPrinterName, in_nMediaType, in_nPrintQuality);
    QueryPerformanceCounter(&start);
    if (!ZULUtilIsApplyCorrecttion(kCorrectionTablePrintCorrect, in_nMediaType, in_nPrintQuality, dataIndex)) {
        ClearOut(out_strCompressPath);
        ClearOut(out_strExpandPath);
        *out_bExistExpandBrs = 0;
        return ZULERROR_NO_ERROR;
    }
    *out_bExistExpandBrs = 0;
    nResult = GetPrinterSerial(in_strPrinterName, serial);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = CacheTable(kBrs, in_strPrinterName, serial, in_nMediaType, in_nPrintQuality, dataIndex, compressed, fetchMs);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    {
        // The same serial and index go into this name, so the expanded file pairs with the
        // compressed one and differs only in its base path.
        nResult = DataPath(ZULDataID_PrintCorrectFile, expanded);
        ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
        nResult = ZULUtilMakeCorrectionFilePath(in_nMediaType, in_nPrintQuality, serial, dataIndex, expanded);
        ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    }
    *out_bExistExpandBrs = FileExists(expanded) ? 1 : 0;
    ZUL_LOG_W(3, L"BRS expand filename(out_bExistExpandBrs:%d):%s", *out_bExistExpandBrs, expanded.c_str());
    // The paths are copied after the last step that can fail, so on an error the caller's path
    // buffers are left as they were.
    CopyOut(out_strCompressPath, compressed);
    CopyOut(out_strExpandPath, expanded);
    QueryPerformanceCounter(&end);
    ZUL_LOG(3, "[Performance]Time of total process. %.4f(ms) | Time of to get file from printer. %.4f(ms)", Milliseconds(start, end),
            fetchMs);
ZUL_EXIT:
    return nResult;
}

// Follows the same steps as GetBRSFile with the other table kind and a single path. After an error
// out_strPath is unchanged, whereas a table that does not apply empties it and returns success.
extern "C" int GetColorBaseFile(const wchar_t* in_strPrinterName, int in_nMediaType, int in_nPrintQuality, wchar_t* out_strPath) {
    int nResult = ZULERROR_PARAMETER;
    int dataIndex = 0;
    double fetchMs = 0;
    std::wstring serial, path;
    LARGE_INTEGER start{}, end{};
    ZUL_CHECK_BAIL(in_strPrinterName != nullptr && out_strPath != nullptr);
    ZUL_LOG_W(3, L"in_strPrinterName=%s in_nMediaType=%d in_nPrintQuality=%d", in_strPrinterName, in_nMediaType, in_nPrintQuality);
    QueryPerformanceCounter(&start);
    if (!ZULUtilIsApplyCorrecttion(kCorrectionTableCalibration, in_nMediaType, in_nPrintQuality, dataIndex)) {
        ClearOut(out_strPath);
        return ZULERROR_NO_ERROR;
    }
    nResult = GetPrinterSerial(in_strPrinterName, serial);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = CacheTable(kColorBase, in_strPrinterName, serial, in_nMediaType, in_nPrintQuality, dataIndex, path, fetchMs);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    CopyOut(out_strPath, path);
    QueryPerformanceCounter(&end);
    ZUL_LOG(3, "[Performance]Time of total process. %.4f(ms) | Time of to get file from printer. %.4f(ms)", Milliseconds(start, end),
            fetchMs);
ZUL_EXIT:
    return nResult;
}

extern "C" int GetGrayAdjustFilePath(const wchar_t* in_strPrinterName, int in_nMediaType, int in_nPrintQuality,
                                     wchar_t* out_strModulePath, wchar_t* out_strFilePath) {
    int nResult = ZULERROR_PARAMETER;
    // The module path is held locally until the data file is known to exist, so that a successful
    // call fills both outputs or empties both.
    wchar_t strModule[kZULPathBufferSize] = {};
    std::wstring serial, file;
    ZUL_CHECK_BAIL(in_strPrinterName != nullptr && out_strModulePath != nullptr && out_strFilePath != nullptr);
    ZUL_LOG_W(3, L"in_strPrinterName=%s in_nMediaType=%d in_nPrintQuality=%d", in_strPrinterName, in_nMediaType, in_nPrintQuality);
    nResult = ZULUtilGetModulePath(ZULModuleID_GrayAdjust, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full, strModule);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = GetPrinterSerial(in_strPrinterName, serial);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = DataPath(ZULDataID_GrayAdjustFile, file);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    // No table index is looked up for this file, so kNoDataIndex is passed in its place.
    nResult = ZULUtilMakeCorrectionFilePath(in_nMediaType, in_nPrintQuality, serial, kNoDataIndex, file);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    ZUL_LOG_W(3, L"Gray adjust file path:%s", file.c_str());
    // An absent file is no error: nResult remains success and the empty paths tell the caller that
    // there is nothing to apply.
    if (!FileExists(file)) {
        ClearOut(out_strModulePath);
        ClearOut(out_strFilePath);
        ZUL_LOG(3, "Gray adjust file no exist.");
    } else {
        CopyOut(out_strModulePath, strModule);
        CopyOut(out_strFilePath, file);
    }
ZUL_EXIT:
    return nResult;
}
