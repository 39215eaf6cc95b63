/*
 * Turns a job folder on disk into calls on the print SDK and removes page files as the SDK reports
 * them printed. A section owns its pages, and a map from SDK page id to page, filled as requests
 * succeed, lets a completion find its page. UpdateJob adds pages from a folder record,
 * PrintRequest is called again and again until the job is ended, and NotifyPrintCompletion takes
 * the results, so the page list and the map share one lock. Files are renamed with a suffix before
 * use, and that renamed form is what gets sent and later deleted.
 */
#include "station/printmanager/engine/JobSection.h"

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {
// A byte offset, not a character index: the name fills bytes 224 to 287 (32 characters of 2
// bytes), so the buffer's size must be checked before it is written.
constexpr size_t kModelNameOffset = 224;  // 32 wide characters in the driver's private part
constexpr wchar_t kModelName[] = L"Quintara KV470";
constexpr int kNotReady = -1;
constexpr int kNoDevMode = -100;
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring PagePath(const std::wstring& folder, int page)
{
    return folder + L"\\" + kv::hotfolder::PageFileName(page);
}
}  // namespace

// Returns -1 when the path of the settings file cannot be obtained, so callers test for a negative
// value. A missing file or key gives 0, the default passed below, which means printed files are
// deleted.
int ReadKeepFilesFlag()
{
    wchar_t settings[1024] = {};
    const int code = ZULUtilGetModulePathForSDK(ZULDataID_PrintManagerCfg, kArchitecture, ZULModuleKind_Data, ZULPath_Full,
                                          settings);
    if (code != 0) {
        ZUL_LOG(1, "ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", code);
        return -1;
    }
    return static_cast<int>(::GetPrivateProfileIntW(L"config", L"no_del_file", 0, settings));
}

// ---- CPage ----

CPage::CPage(std::wstring printerName, int spoolJobId, int pageNumber)
    : m_strPrinterName(std::move(printerName)), m_nSpoolJobID(spoolJobId), m_nPageNo(pageNumber)
{
}

// The setting is read again at each call, so a change to it between a page's request and its
// completion still decides whether the file is deleted.
void CPage::MakeFilePath(const std::wstring& folder, std::wstring& pageFile, std::wstring& takenFile)
{
    const int keep = ReadKeepFilesFlag();
    if (keep >= 0) m_bKeepFiles = keep;  // on failure the previous flag stays
    pageFile = PagePath(folder, m_nPageNo);
    takenFile = pageFile + kv::hotfolder::kClaimedSuffix;
}

int CPage::PrintRequest(IPrintSdk& sdk, void* printer, uint32_t sdkJobId, const std::wstring& folder, uint32_t& pageId)
{
    // A nonzero id marks the page as requested, so repeated passes over the page list skip it.
    // pageId is left untouched then, which the caller has to allow for.
    if (m_nPageID != 0) return 0;
    std::wstring pageFile, takenFile;
    MakeFilePath(folder, pageFile, takenFile);
    // Taken over by an earlier request that failed: requested from the taken-over file.
    if (!(Exists(takenFile) && !Exists(pageFile)) && !::MoveFileW(pageFile.c_str(), takenFile.c_str())) {
        ZUL_LOG_W(3, L"Rename Faild [%s]->[%s] SpoolJobID[%d] (%d) [%s]", pageFile.c_str(), takenFile.c_str(),
                  m_nSpoolJobID, static_cast<int>(::GetLastError()), m_strPrinterName.c_str());
        // The rename fails while the page file is not there yet or is held open by its writer.
        // Nothing has been sent and the id is still 0, so a later pass tries the page again.
        return kNotReady;
    }
    uint32_t id = 0;
    const int result = sdk.PrintRequest(printer, sdkJobId, takenFile.c_str(), &id);
    // Cut down to an int for the log only; the SDK call gets the whole pointer.
    const int handle = static_cast<int>(reinterpret_cast<intptr_t>(printer));
    if (result == 0) {
        // Stored only on success. After a failed request the id stays 0 and the renamed file stays
        // in place, which is the state the next attempt starts from.
        m_nPageID = id;
        pageId = id;
        ZUL_LOG_W(3, L"QRM_PrintRequest SpoolJobID[%d] Folder[%s] hPrinter[%d] Job[%d] PageNo[%d] PageID[%d] [%s]",
                  m_nSpoolJobID, folder.c_str(), handle, static_cast<int>(sdkJobId), m_nPageNo, static_cast<int>(id),
                  m_strPrinterName.c_str());
    } else {
        ZUL_LOG_W(1, L"QRM_PrintRequest SpoolJobID[%d] Folder[%s] hPrinter[%d] Job[%d] PageNo[%d] (%d) [%s]",
                  m_nSpoolJobID, folder.c_str(), handle, static_cast<int>(sdkJobId), m_nPageNo, result,
                  m_strPrinterName.c_str());
    }
    return result;
}

void CPage::PrintComplete(const std::wstring& folder, const QRMPrintCompletionData& completion)
{
    ZUL_LOG_W(5, L"IN Printed[%d] [%s]", m_bPrinted, m_strPrinterName.c_str());
    // A second completion for the same page changes nothing.
    if (!m_bPrinted) {
        const int handle = static_cast<int>(reinterpret_cast<intptr_t>(completion.Handle));
        ZUL_LOG_W(3, L"PrintComplete hPrinter[%d] Job[%d] PageNo[%d] PageID[%d] [%s]", handle,
                  static_cast<int>(completion.nNJobID), m_nPageNo, static_cast<int>(m_nPageID), m_strPrinterName.c_str());
        // Set before the result is looked at: the flag says that the page has completed, not that
        // it came out on paper.
        m_bPrinted = 1;
        std::wstring pageFile, takenFile;
        // Rebuilds the name used at the request and refreshes the keep flag just before it decides
        // about the file.
        MakeFilePath(folder, pageFile, takenFile);
        // Only a printed page's file goes: a failed or cancelled page stays for the operator.
        if (!m_bKeepFiles && completion.eCompleteResult == 0) {
            ::DeleteFileW(takenFile.c_str());
            ZUL_LOG_W(3, L"DelFile hPrinter[%d] Job[%d] PageNo[%d] PageID[%d] [%s] [%s]", handle,
                      static_cast<int>(completion.nNJobID), m_nPageNo, static_cast<int>(m_nPageID), takenFile.c_str(),
                      m_strPrinterName.c_str());
        }
    }
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
}

// ---- CJobSection ----

CJobSection::CJobSection(std::wstring folder, std::wstring printerName, IPrintSdk& sdk,
                         QRMPrintCompletionCallback callback)
    : m_strPrinterName(std::move(printerName)), m_strFolder(std::move(folder)), m_sdk(sdk), m_callback(callback)
{
}

// A DEVMODE is still held here if the job never reached the pass after a successful BeginJob,
// where PrintRequest releases it. The accessor is kept as a plain pointer, so it must outlive the
// section.
CJobSection::~CJobSection()
{
    if (m_pDevMode && m_pAccessor) m_pAccessor->ReleaseDevMode(m_pDevMode);
}

size_t CJobSection::PageCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_vecPage.size();
}

// The count in the record is a total, not an increment: with 2 pages known and a count of 5, pages
// 3, 4 and 5 are created. A count that has not grown adds no page, but the spooler id and the end
// flag have been taken over by then, so an end marker that arrives alone still counts.
void CJobSection::UpdateJob(const JOB_FOLDER_INFO& info, int spoolJobId)
{
    m_nSpoolJobID = spoolJobId;
    m_bEndOfDocument = info.bEndOfDocument;
    std::lock_guard<std::mutex> lock(m_lock);
    const int known = static_cast<int>(m_vecPage.size());
    if (info.nPageCount <= known) return;
    ZUL_LOG_W(3, L"Page [%d]->[%d] Folder[%s] SpoolJobID[%d] [%s]", known, info.nPageCount, m_strFolder.c_str(),
              spoolJobId, m_strPrinterName.c_str());
    // Page numbers start at 1, so the page at index i of the list has number i + 1.
    for (int page = known + 1; page <= info.nPageCount; ++page) {
        m_vecPage.push_back(std::make_unique<CPage>(m_strPrinterName, spoolJobId, page));
        ZUL_LOG_W(5, L"Create CPage[%s] SpoolJobID[%d] [%s]", m_strFolder.c_str(), spoolJobId, m_strPrinterName.c_str());
    }
}

// Reads the job's stored DEVMODE, puts the target queue and model into it and has the accessor
// build the converted form. Both failures leave the section unchanged, so the next pass starts the
// conversion again.
int CJobSection::ConvertDevMode(CPMYotAccessor& accessor)
{
    const std::wstring path = m_strFolder + L"\\" + kv::hotfolder::kDevModeFileName + kv::hotfolder::kClaimedSuffix;
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) {
        ZUL_LOG_W(2, L"ReadDevMode [%d] Folder[%s] [%s]", kNotReady, m_strFolder.c_str(), m_strPrinterName.c_str());
        return kNotReady;
    }
    // The changes below are made in this copy; the file in the folder stays as it was written.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A DEVMODE shorter than the driver's (or than it says it is) is not the driver's: the job
    // cannot be converted.
    DEVMODEW* converted = nullptr;
    if (bytes.size() >= kPMJobDevModeSize) {
        auto* devMode = reinterpret_cast<DEVMODEW*>(bytes.data());
        // The device name field holds 32 characters, so a longer queue name is cut to 31 and a
        // terminator.
        lstrcpynW(devMode->dmDeviceName, m_strPrinterName.c_str(), CCHDEVICENAME);
        // Zeroed and copied at its full length, so no tail of the earlier name is left behind the
        // new one.
        wchar_t model[32] = {};
        lstrcpynW(model, kModelName, 32);
        std::memcpy(bytes.data() + kModelNameOffset, model, sizeof(model));
        converted = accessor.CreateInnerDevmode(devMode, bytes.size());
    }
    if (converted == nullptr) {
        ZUL_LOG_W(1, L"CreateInnerDevmode() DEVMODE NULL [%d] Folder[%s] [%s]", kNoDevMode, m_strFolder.c_str(),
                  m_strPrinterName.c_str());
        return kNoDevMode;
    }
    m_pDevMode = converted;
    m_pAccessor = &accessor;
    // This flag, not the pointer, records that the conversion is done: the pointer becomes null
    // again once the SDK job has begun, and the conversion must not run a second time.
    m_bDevmodeConv = 1;
    return 0;
}

// Needs at least two calls for a job. On a fresh job the first call converts the DEVMODE, goes
// straight on to BeginJob and returns; the next one releases the DEVMODE, switches the status
// monitor off and sends pages. Later calls pick up pages that were added or failed before.
int CJobSection::PrintRequest(void* printer, CPMYotAccessor& accessor, int& stmOff, int& printing)
{
    const int handle = static_cast<int>(reinterpret_cast<intptr_t>(printer));
    ZUL_LOG_W(5,
              L"IN m_bCancel[%d] m_bEndJob[%d] m_bDevmodeConv[%d] m_nJobID_SDK[%d] hPrinter[%d] io_bSTM_OFF[%d] "
              L"io_bPrinting[%d] Folder[%s] SpoolJobID[%d] [%s]",
              m_bCancel, m_bEndJob, m_bDevmodeConv, static_cast<int>(m_nJobID_SDK), handle, stmOff, printing,
              m_strFolder.c_str(), m_nSpoolJobID, m_strPrinterName.c_str());
    if (m_bCancel || m_bEndJob) return 0;
    if (!m_bDevmodeConv) {
        const int converted = ConvertDevMode(accessor);
        if (converted != 0) return converted;
    }
    if (m_nJobID_SDK == 0) {
        const int result = m_sdk.BeginJob(printer, m_pDevMode, &m_nJobID_SDK, m_callback);
        ZUL_LOG_W(3, L"QRM_BeginJob hPrinter[%d] Folder[%s] SpoolJobID[%d] (%d) [%s]", handle, m_strFolder.c_str(),
                  m_nSpoolJobID, result, m_strPrinterName.c_str());
        // 0 means "not begun" throughout the class, so whatever a failed call wrote is cleared.
        // The DEVMODE is still held and the next pass calls BeginJob again.
        if (result != 0) m_nJobID_SDK = 0;
        return result;
    }
    // The SDK job exists by now and no later call here takes the DEVMODE.
    if (m_pDevMode) {
        m_pAccessor->ReleaseDevMode(m_pDevMode);
        m_pDevMode = nullptr;
    }
    int result = 0;
    // The caller's flag spares the SDK call when the monitor is already off. If the switch fails,
    // no page is requested in this pass and the failure is returned.
    if (!stmOff) {
        ZUL_LOG_W(5, L"STM OFF hPrinter[%d] Folder[%s] SpoolJobID[%d] [%s]", handle, m_strFolder.c_str(), m_nSpoolJobID,
                  m_strPrinterName.c_str());
        QRMSTMInfo off{1};
        result = m_sdk.SetPrinterInformation(printer, QRM_INFO_ID_STM, &off);
        if (result == 0) {
            stmOff = 1;
        } else {
            ZUL_LOG_W(1, L"STM OFF hPrinter[%d] Folder[%s] SpoolJobID[%d] (%d) [%s]", handle, m_strFolder.c_str(),
                      m_nSpoolJobID, result, m_strPrinterName.c_str());
        }
    }
    printing = 1;
    if (stmOff) {
        // Held across the requests, so a completion arriving on another thread waits until the
        // page's id is in the map.
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& page : m_vecPage) {
            // Noted before the call, because a page requested earlier returns 0 and leaves pageId
            // at 0; without this check it would be entered in the map under id 0.
            const bool requested = page->PageId() != 0;
            uint32_t pageId = 0;
            result = page->PrintRequest(m_sdk, printer, m_nJobID_SDK, m_strFolder, pageId);
            // The first failure ends the pass, which keeps the pages in order. With 4 pages and
            // page 3 not ready, pages 1 and 2 are sent and -1 is returned; the next pass skips
            // those two and resumes at page 3.
            if (result != 0) break;
            if (!requested) m_mapPage[pageId] = page.get();
        }
        // Result 0 means that the loop got through the whole list, so the SDK job is not ended
        // while a known page is still unsent.
        if (result == 0 && m_bEndOfDocument && !m_bEndJob) {
            result = m_sdk.EndJob(printer, m_nJobID_SDK);
            if (result == 0) {
                m_bEndJob = 1;
            } else {
                ZUL_LOG_W(1, L"QRM_EndJob hPrinter[%d] Folder[%s] SpoolJobID[%d] (%d) [%s]", handle, m_strFolder.c_str(),
                          m_nSpoolJobID, result, m_strPrinterName.c_str());
            }
        }
    }
    ZUL_LOG_W(5, L"OUT io_bSTM_OFF[%d] io_bPrinting[%d] (%d) [%s]", stmOff, printing, result, m_strPrinterName.c_str());
    return result;
}

// begun tells the caller whether the SDK knows the job at all. Result 0 with begun 0 means there
// was nothing to cancel in the SDK; result 0 with begun 1 covers a cancel that succeeded now or
// earlier.
int CJobSection::CancelJob(void* printer, int& begun)
{
    begun = 0;
    if (m_nJobID_SDK == 0) return 0;
    begun = 1;
    if (m_bCancel) return 0;
    const int handle = static_cast<int>(reinterpret_cast<intptr_t>(printer));
    // A job still open is ended before it is cancelled. A failed end is only logged, and the
    // cancel is tried all the same.
    if (!m_bEndJob) {
        const int ended = m_sdk.EndJob(printer, m_nJobID_SDK);
        if (ended == 0) {
            ZUL_LOG_W(3, L"QRM_EndJob hPrinter[%d] Folder[%s] SpoolJobID[%d] [%s]", handle, m_strFolder.c_str(),
                      m_nSpoolJobID, m_strPrinterName.c_str());
        } else {
            ZUL_LOG_W(1, L"QRM_EndJob hPrinter[%d] Folder[%s] SpoolJobID[%d] (%d) [%s]", handle, m_strFolder.c_str(),
                      m_nSpoolJobID, ended, m_strPrinterName.c_str());
        }
    }
    const int result = m_sdk.CancelJob(printer, m_nJobID_SDK);
    if (result == 0) {
        // Set only on success, so a failed cancel can be repeated. Once set, it also stops
        // PrintRequest from sending more.
        m_bCancel = 1;
        ZUL_LOG_W(3, L"QRM_CancelJob hPrinter[%d] Folder[%s] SpoolJobID[%d] [%s]", handle, m_strFolder.c_str(),
                  m_nSpoolJobID, m_strPrinterName.c_str());
    } else {
        ZUL_LOG_W(1, L"QRM_CancelJob hPrinter[%d] Folder[%s] SpoolJobID[%d] (%d) [%s]", handle, m_strFolder.c_str(),
                  m_nSpoolJobID, result, m_strPrinterName.c_str());
    }
    return result;
}

// A nonzero eCompleteObject reports a page, 0 the whole job. folder comes back empty for a page
// and holds the job's path at the end, which tells the caller that the folder is finished with.
void CJobSection::NotifyPrintCompletion(const QRMPrintCompletionData& completion, std::wstring& folder)
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
    folder.clear();
    if (completion.eCompleteObject != 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_mapPage.find(completion.nPageID);
        if (found != m_mapPage.end()) found->second->PrintComplete(m_strFolder, completion);
        // Counts each page completion, whatever its result and whether or not its id is in the
        // map.
        ++nPagePrinted;
    } else {
        folder = m_strFolder;
        std::lock_guard<std::mutex> lock(m_lock);
        // The map holds plain pointers to pages owned by the list, so it is emptied first.
        m_mapPage.clear();
        m_vecPage.clear();
        ZUL_LOG_W(3, L"Job Complete Folder[%s] SpoolJobID[%d] [%s]", m_strFolder.c_str(), m_nSpoolJobID,
                  m_strPrinterName.c_str());
    }
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
}

// Drops the pages and hands back the path; neither the SDK job nor the files on disk are touched
// here.
void CJobSection::DeleteJob(std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_vecPage.size(); ++i)
        ZUL_LOG_W(3, L"Page[%d] Folder[%s] SpoolJobID[%d] [%s]", static_cast<int>(i), m_strFolder.c_str(), m_nSpoolJobID,
                  m_strPrinterName.c_str());
    m_mapPage.clear();
    m_vecPage.clear();
    folder = m_strFolder;
}

void CJobSection::GetListJobInfo(JOB_LIST_INFO& info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // True from a successful BeginJob on, and it stays so after the job has ended.
    info.bPrinting = m_nJobID_SDK != 0 ? 1 : 0;
    info.bCancel = m_bCancel;
    info.nPagePrinted = nPagePrinted;
    // The pages found so far, which may grow while the job is being written and is 0 once the
    // pages have been dropped.
    info.nPageAll = static_cast<int32_t>(m_vecPage.size());
    ZUL_LOG_W(5, L"bPrinting[%d] bCancel[%d], nPagePrinted[%d], nPageAll[%d] Folder[%s] SpoolJobID[%d] [%s]",
              info.bPrinting, info.bCancel, info.nPagePrinted, info.nPageAll, m_strFolder.c_str(), m_nSpoolJobID,
              m_strPrinterName.c_str());
}
