/*
 * Takes one job folder from its files to the SDK and back. UpdateJob comes first: it reads the
 * document name, spooler job id and paper width, then creates the section that the other methods
 * forward to under the lock. The vector holds at most one section, and an empty one means the job
 * was not yet updated or has ended; printing then does nothing and the queries give empty or zero
 * values. A whole-job completion or DeleteJob empties it, handing the folder out first.
 */
#include "station/printmanager/engine/SpoolJob.h"

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "platform/clock.h"
#include "platform/spooler.h"
#include "common/ZULLog.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {
// Ten tries have nine waits between them, so a file that cannot be renamed holds UpdateJob up for
// about 4.5 seconds.
constexpr int kTakeOverTries = 10;
constexpr uint32_t kTakeOverWaitMs = 500;
// In the wide DEVMODE: 64 bytes of device name, four 2-byte fields, the 4-byte dmFields and three
// 2-byte fields come before it, 82 in all.
constexpr size_t kPaperWidthOffset = 82;  // dmPaperWidth, tenths of a millimetre
// With the terminator this fills the 260 characters GetListJobInfo copies.
constexpr size_t kDocNameChars = 259;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that cannot be opened and an empty file both give an empty vector, so callers test the
// size only.
std::vector<uint8_t> ReadWhole(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

CSpoolJob::CSpoolJob(std::wstring printerName, int spoolJobId, IPrintSdk& sdk, QRMPrintCompletionCallback callback)
    : m_strPrinterName(std::move(printerName)), m_nSpoolJobID(spoolJobId), m_sdk(sdk), m_callback(callback)
{
}

CSpoolJob::~CSpoolJob() = default;

void CSpoolJob::UpdateJob(const JOB_FOLDER_INFO& info)
{
    using namespace kv::hotfolder;
    const std::wstring folder = info.strPath;
    // An empty name means the description has not been read successfully, so a later update tries
    // again; once a name is known, the file is left alone.
    if (m_strDocName.empty()) {
        const std::vector<uint8_t> bytes = ReadWhole(folder + L"\\" + kJobInfoFileName + kClaimedSuffix);
        JobInfo job;
        if (!bytes.empty() && ParseJobInfo(bytes.data(), bytes.size(), job)) {
            m_strDocName = job.docname.substr(0, kDocNameChars);
            m_dwJobID = job.jobid;
        }
        ZUL_LOG_W(3, L"SpoolJobID[%d] DocName[%s] [%s]", m_nSpoolJobID, m_strDocName.c_str(), m_strPrinterName.c_str());
    }
    const std::wstring devMode = folder + L"\\" + kDevModeFileName;
    // After a successful rename the file no longer exists under its first name, so later updates
    // skip this block even if the width stayed 0.
    if (m_nWidth == 0 && Exists(devMode)) {
        const std::wstring taken = devMode + kClaimedSuffix;
        for (int attempt = 0; attempt < kTakeOverTries; ++attempt) {
            // MoveFileW fails while another process holds the file without sharing deletion, and
            // also when the target exists, hence the retries.
            if (::MoveFileW(devMode.c_str(), taken.c_str())) break;
            ZUL_LOG_W(3, L"Rename Faild [%s]->[%s] Folder[%s] (%d)", devMode.c_str(), taken.c_str(), folder.c_str(),
                      static_cast<int>(::GetLastError()));
            if (attempt + 1 < kTakeOverTries) kv::platform::SleepMs(kTakeOverWaitMs);
        }
        const std::vector<uint8_t> bytes = ReadWhole(taken);
        // Both bytes of the width must be there, so at least 84 bytes are needed; a shorter or
        // unread file leaves the width at 0.
        if (bytes.size() >= kPaperWidthOffset + 2) {
            int16_t width = 0;
            std::memcpy(&width, bytes.data() + kPaperWidthOffset, 2);
            // Whole millimetres, the rest cut off: 2100 gives 210 and 2159 gives 215.
            m_nWidth = width / 10;
            ZUL_LOG_W(3, L"Width[%d] SpoolJobID[%d] [%s]", m_nWidth, m_nSpoolJobID, m_strPrinterName.c_str());
        }
    }
    m_stSubmitted = info.stSubmitted;
    // Taken only now, so the file reads and rename waits above do not block callers that need the
    // section.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_vecSection.empty()) {
        m_vecSection.push_back(std::make_unique<CJobSection>(folder, m_strPrinterName, m_sdk, m_callback));
        ZUL_LOG_W(3, L"Create CJobSection[%s] SpoolJobID[%d [%s]]", folder.c_str(), m_nSpoolJobID,
                  m_strPrinterName.c_str());
    }
    m_vecSection.front()->UpdateJob(info, m_nSpoolJobID);
}

int CSpoolJob::PrintRequest(void* printer, CPMYotAccessor& accessor, int& stmOff, int& printing)
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
    // Held through the section's whole call. The mutex is not recursive, so nothing inside that
    // call may come back on this thread into a method here that locks.
    std::lock_guard<std::mutex> lock(m_lock);
    const int result = m_vecSection.empty() ? 0 : m_vecSection.front()->PrintRequest(printer, accessor, stmOff, printing);
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
    return result;
}

int CSpoolJob::CancelJob(void* printer, HANDLE exQueue, int& begun)
{
    int result = 0;
    begun = 0;
    {
        // The inner block frees the lock before the spooler is called; without a printer or
        // section, both the result and begun stay 0.
        std::lock_guard<std::mutex> lock(m_lock);
        if (printer && !m_vecSection.empty()) result = m_vecSection.front()->CancelJob(printer, begun);
    }
    // The document's job of the edition-B queue goes, begun at the SDK or not.
    if (kv::platform::CurrentSpooler().SetJob(exQueue, m_dwJobID, 0, nullptr, JOB_CONTROL_DELETE)) {
        ZUL_LOG_W(5, L"Delete Spool Job. JobID[%d] DocName[%s] [%s]", static_cast<int>(m_dwJobID), m_strDocName.c_str(),
                  m_strPrinterName.c_str());
    } else {
        ZUL_LOG_W(2, L"Delete Spool Job. JobID[%d] DocName[%s] (%d) [%s]", static_cast<int>(m_dwJobID),
                  m_strDocName.c_str(), static_cast<int>(kv::platform::CurrentSpooler().GetLastError()),
                  m_strPrinterName.c_str());
    }
    return result;
}

void CSpoolJob::NotifyPrintCompletion(const QRMPrintCompletionData& completion, std::wstring& folder)
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
    std::lock_guard<std::mutex> lock(m_lock);
    folder.clear();
    if (!m_vecSection.empty()) {
        m_vecSection.front()->NotifyPrintCompletion(completion, folder);
        // The section goes only after it has filled in the folder. Folder returns an empty string
        // from then on, so the caller must use the out parameter.
        if (completion.eCompleteObject == 0) m_vecSection.clear();
    }
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
}

std::wstring CSpoolJob::Folder()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_vecSection.empty()) return L"";
    return m_vecSection.front()->FolderPath();
}

uint32_t CSpoolJob::SdkJobId()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_vecSection.empty() ? 0 : m_vecSection.front()->SdkJobId();
}

bool CSpoolJob::HasSection()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_vecSection.empty();
}

size_t CSpoolJob::PageCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_vecSection.empty() ? 0 : m_vecSection.front()->PageCount();
}

void CSpoolJob::DeleteJob(std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    folder.clear();
    if (m_vecSection.empty()) return;
    m_vecSection.front()->DeleteJob(folder);
    m_vecSection.clear();
}

bool CSpoolJob::CancelAsked()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // False again once the section is gone, even if a cancel had been accepted.
    return !m_vecSection.empty() && m_vecSection.front()->Cancelled();
}

void CSpoolJob::GetListJobInfo(JOB_LIST_INFO& info)
{
    info.nSpoolJobID = m_nSpoolJobID;
    lstrcpynW(info.strDocumentName, m_strDocName.c_str(), 260);
    info.nPaperWidthMM = m_nWidth;
    info.stSubmitted = m_stSubmitted;
    std::lock_guard<std::mutex> lock(m_lock);
    // Without a section, the fields it would fill keep what the caller put in them.
    if (!m_vecSection.empty()) m_vecSection.front()->GetListJobInfo(info);
}
