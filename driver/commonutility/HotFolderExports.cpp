// The hot-folder road of the edition-B driver: where the folders lie, the job information file of
// a job folder, the linked edition-B queue, and whether the print manager serves a printer.
#include "driver/commonutility/Oakridge.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "station/stationutil/ZULHotFolderPath.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace hf = kv::hotfolder;

namespace {

constexpr const wchar_t kDriverWaitKey[] = L"driverwait";
// The literals are joined at compile time, so ZULModelName must be a string literal. The result
// has to match the class name of the print manager's window, or IsUsePrintManager never finds it.
constexpr const wchar_t kPrintManagerWindowClass[] = L"GarrowayWindowClass" ZULModelName;
// Linked queue names are shown cut to this length, with "..." behind.
constexpr size_t kLinkedNameDisplayChars = 30;

// The driver wait as the settings give it: a missing or empty key is the default, a value is read
// as a signed decimal number (a negative one means no wait), text that is no number as 0.
int32_t DriverWait(const wchar_t* cfgPath) {
    wchar_t text[64] = {};
    kv::platform::CurrentFiles().GetPrivateProfileString(kZULPrintManagerCfgSection, kDriverWaitKey, L"", text, 64, cfgPath);
    // The default passed to the read is empty as well, which is why a missing key and an empty one
    // look the same here.
    if (text[0] == L'\0') return hf::kDefaultDriverWaitMs;
    const long value = wcstol(text, nullptr, 10);
    // wcstol already stops at the limits of long, so these two tests matter only where long is
    // wider than 32 bits. The text "5000000000" yields 2147483647 either way.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A record field as text when it is terminated inside its size.
template <size_t N>
bool Terminated(const hf::HFChar (&field)[N]) {
    // N comes from the array type, so the scan cannot leave the field. A terminator in the last
    // element still counts; a field filled to the end without one does not.
    for (size_t i = 0; i < N; ++i)
        if (field[i] == 0) return true;
    return false;
}

}  // namespace

// Fills the caller's record field by field, so after a failure some fields may already hold new
// values. Only a result of 0 makes the whole record usable.
extern "C" int GetHotFolderInfo(SHotFolderInfo* out_pInfo) {
    int nResult = ZULERROR_SYSTEM;
    wchar_t strHotFolder[kZULPathBufferSize] = {};
    wchar_t strCfg[kZULPathBufferSize] = {};
    ZUL_CHECK_BAIL(out_pInfo != nullptr);
    ZUL_CHECK_BAIL(GetHotFolderPath(strHotFolder));
    ZUL_CHECK_BAIL(hf::SetField(out_pInfo->strHotFolderPath, hf::SpoolFolderPath(strHotFolder)));
    ZUL_CHECK_BAIL(GetHotFolderPath(strHotFolder));
    ZUL_CHECK_BAIL(hf::SetField(out_pInfo->strExDriverTempPath, hf::WorkFolderPrefix(strHotFolder)));
    hf::SetField(out_pInfo->strJobInfoFileName, hf::kJobInfoFileName);
    hf::SetField(out_pInfo->strDevModeFileName, hf::kDevModeFileName);
    hf::SetField(out_pInfo->strPageImageFileNameMacro, hf::kPageFileNameMacro);
    hf::SetField(out_pInfo->strJobEndFileName, hf::kJobEndFileName);
    // From here on the result is the path look-up's own code; the steps before it report
    // ZULERROR_SYSTEM.
    nResult = ZULUtilGetModulePathForSDK(ZULDataID_PrintManagerCfg, ZULArch_x64, strCfg);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    out_pInfo->nDriverWait = DriverWait(strCfg);
    ZUL_LOG_W(3, L"spool=%s temp=%s driverwait=%d", out_pInfo->strHotFolderPath, out_pInfo->strExDriverTempPath,
              out_pInfo->nDriverWait);
ZUL_EXIT:
    return nResult;
}

// Builds the file in the work folder and moves it to the job folder as the last step, so the
// target name is not taken before every key has been written. Failures up to the path checks give
// ZULERROR_UNEXPECTED, later ones ZULERROR_FILE_OPERATION.
extern "C" int WriteHotFolderJobInfo(const SHotFolderJobInfo* in_pInfo) {
    int nResult = ZULERROR_UNEXPECTED;
    kv::platform::Files& files = kv::platform::CurrentFiles();
    kv::platform::UniqueHandle file;
    // True while a work file exists that this call must remove: set once it has been created,
    // cleared once it has been moved.
    bool workMade = false;
    wchar_t strLinkID[kZULQueueTextChars] = {};
    std::wstring work, target, queue;
    DWORD written = 0;
    ZUL_CHECK_BAIL(in_pInfo != nullptr);
    // Must come before the fields are turned into text, since an unterminated one has no end
    // inside the record.
    ZUL_CHECK_BAIL(Terminated(in_pInfo->strJobInfoFilePath) && Terminated(in_pInfo->strWorkFolderPath) &&
                   Terminated(in_pInfo->strDocumentName) && Terminated(in_pInfo->strDriverQueueName));
    target = hf::FieldText(in_pInfo->strJobInfoFilePath);
    queue = hf::FieldText(in_pInfo->strDriverQueueName);
    // With an empty work folder the path built below would begin with a backslash and point to the
    // root of the current drive.
    ZUL_CHECK_BAIL(!target.empty() && in_pInfo->strWorkFolderPath[0] != 0);
    work = hf::FieldText(in_pInfo->strWorkFolderPath) + L"\\" + hf::kJobInfoFileName;
    // A queue without a link ID does not stop the job. The text is cleared again, so the key is
    // written with an empty value whatever the failed look-up left in the buffer.
    if (!ZULGetLinkID(queue.c_str(), strLinkID)) {
        ZUL_LOG(1, "#ExDriver# Couldn't get link ID.");
        strLinkID[0] = L'\0';
    }
    ZUL_LOG_W(3, L"#ExDriver# JobStartFile write : LinkID=%s", strLinkID);

    nResult = ZULERROR_FILE_OPERATION;
    // CREATE_ALWAYS replaces a work file left by an earlier run, and the share mode 0 keeps others
    // out while the handle is open.
    file.reset(files.CreateFile(work.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ZUL_CHECK_BAIL_VALUE(file, GetLastError());
    workMade = true;
    // The mark must stand in the file before the first key is written. The profile functions keep
    // the Unicode form of a file that already has one, while a file they create themselves would
    // get the ANSI code page and lose characters outside it.
    ZUL_CHECK_BAIL_VALUE(files.WriteFile(file.get(), hf::kJobInfoBom, 2, &written, nullptr) && written == 2, GetLastError());
    // The profile writes below open the file by its path, which the unshared handle would block.
    file.reset();
    {
        const hf::HFSystemTime& t = in_pInfo->stOrderTime;
        // Names are the system's text, but no control character may reach the file: a line feed
        // in a document name would start a key of its own ("linkid=" of another printer).
        const std::wstring values[12] = {hf::SanitizeProfileValue(hf::FieldText(in_pInfo->strDocumentName)),
                                         std::to_wstring(in_pInfo->dwJobID),
                                         hf::SanitizeProfileValue(queue),
                                         hf::SanitizeProfileValue(strLinkID),
                                         std::to_wstring(t.wYear),
                                         std::to_wstring(t.wMonth),
                                         std::to_wstring(t.wDayOfWeek),
                                         std::to_wstring(t.wDay),
                                         std::to_wstring(t.wHour),
                                         std::to_wstring(t.wMinute),
                                         std::to_wstring(t.wSecond),
                                         std::to_wstring(t.wMilliseconds)};
        // Keys and values are paired by position alone. A change to kJobInfoKeys needs the same
        // change, at the same place, in the values above, and the loop must not run past their 12
        // entries.
        for (size_t i = 0; i < hf::kJobInfoKeys.size(); ++i) {
            if (!files.WritePrivateProfileString(hf::SECTION_ROOT, hf::kJobInfoKeys[i], values[i].c_str(), work.c_str())) {
                ZULLogCheckBailValue(__FILE__, __LINE__, "WritePrivateProfileString(SECTION_ROOT, key, value, work)",
                                     static_cast<int>(GetLastError()));
                goto ZUL_EXIT;
            }
        }
    }
    // Flush the profile cache of the file (this call always reports FALSE).
    files.WritePrivateProfileString(nullptr, nullptr, nullptr, work.c_str());
    // Work folder and job folder may lie on different volumes: the move then copies and deletes.
    // It returns only once the result has reached the disk.
    ZUL_LOG_W(3, L"#ExDriver# Move jobinfo file from %s", work.c_str());
    ZUL_LOG_W(3, L"#ExDriver# Move jobinfo file to   %s", target.c_str());
    // No replace: an existing "job.dat" in the job folder stays and this write fails.
    ZUL_CHECK_BAIL_VALUE(files.MoveFileEx(work.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH),
                         GetLastError());
    workMade = false;
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    // Closed first because after a failed write of the mark the handle is still open, and the file
    // could not be deleted then.
    file.reset();
    if (workMade) files.DeleteFile(work.c_str());
    return nResult;
}

// Goes from the queue to its link ID and from there to the edition-B queue with the same ID.
// Either look-up failing gives ZULERROR_PARAMETER and leaves the output buffer unwritten, which is
// why the last log line prints an empty text in that case.
extern "C" int ZULGetLinkExDriver(const wchar_t* in_strPrinterName, wchar_t* out_strPrinterEXName) {
    int nResult = ZULERROR_PARAMETER;
    wchar_t strLinkID[kZULQueueTextChars] = {};
    wchar_t strName[kZULQueueTextChars] = {};
    ZUL_CHECK_BAIL(in_strPrinterName != nullptr && out_strPrinterEXName != nullptr);
    ZUL_CHECK_BAIL(ZULGetLinkID(in_strPrinterName, strLinkID));
    if (ZULGetExDriverPrinterByLinkID(strLinkID, strName)) nResult = ZULERROR_NO_ERROR;
    ZUL_LOG_W(3, L"ZULGetLinkDriverEX %s Return=%d", strName, nResult);
    if (nResult == ZULERROR_NO_ERROR) {
        std::wstring shown = strName;
        // A name of 30 characters stays whole; one of 35 becomes its first 30 plus "...", 33 in
        // all. A cut name no longer opens the queue.
        if (shown.size() > kLinkedNameDisplayChars) shown = shown.substr(0, kLinkedNameDisplayChars) + L"...";
        lstrcpynW(out_strPrinterEXName, shown.c_str(), kZULQueueTextChars);
    }
    ZUL_LOG_W(3, L"in_strPrinterName=%s out_strPrinterEXName=%s Return=%d", in_strPrinterName,
              nResult == ZULERROR_NO_ERROR ? out_strPrinterEXName : L"", nResult);
ZUL_EXIT:
    return nResult;
}

// True needs both a printer found in the database and a print manager window at this moment.
// FindWindowW sees only top-level windows of the caller's own desktop, so a caller in another
// session gets false even while the program runs.
extern "C" bool IsUsePrintManager(const wchar_t* in_strPrinterName) {
    if (in_strPrinterName == nullptr) return false;
    CPrinterDBAccessor* pDB = CPrinterDBAccessor::GetInstance();
    if (pDB == nullptr) return false;
    if (pDB->FindPrinterIndex(in_strPrinterName) == -1) return false;
    if (FindWindowW(kPrintManagerWindowClass, nullptr) != nullptr) return true;
    ZUL_LOG_W(2, L"Not Found. [%s]", kPrintManagerWindowClass);
    return false;
}

extern "C" int GetExDriverToolPath(wchar_t* out_strPath) {
    if (out_strPath == nullptr) return ZULERROR_PARAMETER;
    const int nResult = ZULUtilGetModulePath(ZULModuleID_DriverTool, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full, out_strPath);
    // Logged by hand, as there is no exit label here for the check macros to jump to; the code
    // goes back unchanged.
    if (nResult != ZULERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "ZULUtilGetModulePath(ZULModuleID_DriverTool)", nResult);
    return nResult;
}
