/*
 * Watches the spool folder, hands job folders to the printer job of the queue they name, and
 * routes SDK callbacks back to those printer jobs. Initialize opens the SDK printers and then
 * starts the watch thread; a rescan records folders by link id and puts new or changed ones in a
 * second map, which NotifyToPrinter empties into the printer jobs. Completions arrive as SDK
 * callbacks, find the controller through a process-wide routing object and delete the finished
 * folder. One lock guards the printer jobs and their lookups, another the folder records. Finalize
 * depends on its order: watch, printer jobs, SDK printers, callbacks, records.
 */
#include "station/printmanager/engine/PrintController.h"

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/stationutil/ZULFolderUtil.h"

#include <algorithm>
#include <atomic>
#include <fstream>

namespace {
constexpr uint32_t kOpenFlags = 7;
// Changes that do not fit are made up for by a full rescan, so the size affects cost, not
// correctness.
constexpr DWORD kNotifyBufferBytes = 10240;
constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;
// The pause between a wake and the look at the folder, so that files written in one burst are
// mostly met by one rescan.
constexpr uint32_t kSettleMs = 500;
constexpr int kRenameTries = 10;
constexpr uint32_t kRetryWaitMs = 500;
constexpr int kDeleteRetries = 10;
constexpr size_t kNameShown = 30;
constexpr size_t kLinkIdChars = 259;
constexpr wchar_t kBrokenRegistration[] =
    L"Cannot print because the information registered for %ls is not correct. Start the [Maintenance Tool], and then "
    L"click [Printer Management] - [Register/Delete Printer] - [Execute].";

// The controller the SDK's callbacks reach, and the callbacks running in each controller. A
// callback enters while a controller serves and leaves once its work is done, so a controller
// that stops serving can wait until none of its callbacks still runs: a completion deletes its
// job folder (with retries) through the controller, which must outlive it.
class CallbackRouting {
public:
    CallbackRouting() : m_hLeft(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    // One controller at a time gets the callbacks, the last to call this. Callbacks still running
    // in an earlier one remain counted under its own key.
    void Serve(CPrintController* controller)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_current = controller;
    }
    // The controller that serves, its callback counted as running; null when none serves.
    CPrintController* Enter()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Counted under the same lock as the lookup, so Withdraw cannot find the controller idle
        // between the two.
        if (m_current) ++m_running[m_current];
        return m_current;
    }
    void Leave(CPrintController* controller)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_running.find(controller);
        // The entry goes when its count reaches 0, so a controller missing from the map has no
        // callback running. The event is set even if others remain; Withdraw looks at the map
        // again after each wake.
        if (found != m_running.end() && --found->second == 0) m_running.erase(found);
        ::SetEvent(m_hLeft.get());
    }
    // No callback enters the controller from now on; returns once those running have left.
    // Messages sent to the calling thread meanwhile are handled: the caller is the window's
    // thread, and a callback may be sending to one of its windows.
    void Withdraw(CPrintController* controller)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                // Cleared only if it is still this controller, so withdrawing an old one does not
                // cut off a newer one.
                if (m_current == controller) m_current = nullptr;
                ::ResetEvent(m_hLeft.get());
                // The event was reset under the lock before this check. A callback that leaves
                // after it sets the event again, so the wait below cannot miss the last one.
                if (m_running.find(controller) == m_running.end()) return;
            }
            const HANDLE left = m_hLeft.get();
            // The second result means that another thread has sent a message to this one. Peeking
            // lets it be delivered while posted messages stay queued; without that, a callback
            // blocked in SendMessage and this wait would hold each other up.
            if (::MsgWaitForMultipleObjects(1, &left, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
                MSG message;
                ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
        }
    }
    // Summed over the controllers, so callbacks left in one that is being replaced count too.
    int Running()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        int running = 0;
        for (const auto& entry : m_running) running += entry.second;
        return running;
    }
    bool Serving()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_current != nullptr;
    }

private:
    std::mutex m_lock;
    CPrintController* m_current = nullptr;
    std::map<CPrintController*, int> m_running;
    kv::platform::UniqueHandle m_hLeft;  // manual reset: set whenever a callback leaves
};

CallbackRouting& Routing()
{
    // Built at the first call, which the language makes thread-safe, so a callback on another
    // thread can come first.
    static CallbackRouting routing;
    return routing;
}

// One callback's stay in the controller that serves.
class CallbackScope {
public:
    CallbackScope() : m_controller(Routing().Enter()) {}
    ~CallbackScope()
    {
        // Uses the pointer obtained on entry, because the controller may have been withdrawn in
        // the meantime and its count still has to fall.
        if (m_controller) Routing().Leave(m_controller);
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
    CPrintController* Controller() const { return m_controller; }

private:
    CPrintController* m_controller;
};

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Reads only the renamed form of the file. False covers both a file not claimed yet and contents
// that ParseJobInfo rejects.
bool ReadJobInfo(const std::wstring& folder, kv::hotfolder::JobInfo& info)
{
    using namespace kv::hotfolder;
    std::ifstream in((folder + L"\\" + kJobInfoFileName + kClaimedSuffix).c_str(), std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseJobInfo(bytes.data(), bytes.size(), info);
}

// SYSTEMTIME has the weekday ahead of the day, so its fields cannot be compared in order of
// storage; FILETIME is a plain count. Equal times give false both ways round, which AddJobInfo
// relies on.
bool Earlier(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    FILETIME fa{}, fb{};
    ::SystemTimeToFileTime(&a, &fa);
    ::SystemTimeToFileTime(&b, &fb);
    return ::CompareFileTime(&fa, &fb) < 0;
}
}  // namespace

// ---- folder records ----

void AddJobInfo(std::vector<JOB_FOLDER_INFO>& list, const JOB_FOLDER_INFO& info)
{
    // Keeps the list in order of creation time, oldest first.
    if (list.empty()) {
        list.push_back(info);
        ZUL_LOG_W(5, L"add top [%s]", info.strPath);
        return;
    }
    // The usual case: a folder newer than all the others goes to the end without a search.
    if (Earlier(list.back().stCreated, info.stCreated)) {
        list.push_back(info);
        ZUL_LOG_W(5, L"insert last [%s]", info.strPath);
        return;
    }
    // Walk back while the new time is earlier than or equal to the element's.
    size_t i = list.size();
    // With times 10, 20, 30 and a new 20, the walk passes 30 and the old 20 and stops after 10,
    // giving 10, new 20, old 20, 30. So of two equal times the later arrival stands first.
    int passed = 0;
    while (i > 0 && !Earlier(list[i - 1].stCreated, info.stCreated)) {
        --i;
        ++passed;
    }
    if (i == 0) {
        list.insert(list.begin(), info);
        ZUL_LOG_W(5, L"insert top [%s]", info.strPath);
    } else {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), info);
        ZUL_LOG_W(5, L"insert (%d) [%s]", passed - 1, info.strPath);
    }
}

// Counts on from the known total, because pages already handed to a printer have been renamed and
// would no longer be found. With 3 known and files for pages 4 and 5, the search stops at 6 and
// returns 5. A gap in the numbers also stops it until the missing page appears.
int GetPageCount(const std::wstring& folder, int known)
{
    int k = known + 1;
    while (Exists(folder + L"\\" + kv::hotfolder::PageFileName(k))) ++k;
    return k - 1;
}

int IsJobEnd(const std::wstring& folder) { return Exists(folder + L"\\" + kv::hotfolder::kJobEndFileName) ? 1 : 0; }

// ---- the controller ----

CPrintController::CPrintController(IPrintManagerSdk& sdk, PaperTypeSource paperTypes, MessageSink messages)
    : m_sdk(sdk), m_paperTypes(std::move(paperTypes)), m_messages(std::move(messages))
{
}

// Finalize may have been called before; it then finds no thread to join and empty lists, and has
// nothing left to close.
CPrintController::~CPrintController() { Finalize(); }

std::wstring CPrintController::BrokenRegistrationText(const std::wstring& queueName)
{
    std::wstring name = queueName;
    // A 40-character name is shown as its first 30 characters and three dots.
    if (name.size() > kNameShown) name = name.substr(0, kNameShown) + L"...";
    // The size of the format text, with its terminator and placeholder, plus that of the name is
    // more than the finished text can need.
    std::vector<wchar_t> text(name.size() + sizeof(kBrokenRegistration) / sizeof(wchar_t) + 1);
    swprintf(text.data(), text.size(), kBrokenRegistration, name.c_str());
    return text.data();
}

void CPrintController::ShowMessage(const std::wstring& text)
{
    if (m_messages) m_messages(text);
}

int CPrintController::Initialize(HWND mainWnd, std::vector<PRINTER_LIST_INFO>& printers, const std::wstring& spoolFolder,
                                 int languageId, const GARROWAY_DISPLAY_SETTINGS& display, int& count)
{
    const int keep = ReadKeepFilesFlag();
    // Nothing has been opened yet, so there is nothing to undo.
    if (keep < 0) return 0;  // logged by the reader
    m_bKeepFiles = keep;
    m_hMainWnd = mainWnd;
    m_strSpoolFolder = spoolFolder;
    m_nLanguageId = languageId;
    m_display = display;
    // Comes before the first printer is opened, since each open hands the SDK callbacks that it
    // may use at once.
    Routing().Serve(this);
    count = 0;
    {
        // Held for the whole loop: a callback on another thread waits in FindJobByHandle until the
        // printers are registered, instead of finding no job for its handle.
        std::lock_guard<std::mutex> lock(m_controllerLock);
        for (PRINTER_LIST_INFO& record : printers) {
            wchar_t linkId[kZULQueueTextChars] = {};
            wchar_t standard[kZULQueueTextChars] = {};
            // Two steps lead from the listed queue to the one that is opened: queue name to link
            // id, then link id to the standard driver queue.
            if (!ZULGetLinkID(record.strPrinterName, linkId) || !ZULGetDriverPrinterByLinkID(linkId, standard)) {
                ZUL_LOG_W(1, L"Not Found Link Driver[%s]", record.strPrinterName);
                ShowMessage(BrokenRegistrationText(record.strPrinterName));
                continue;
            }
            // Raised before the open, so count covers queues whose driver queue was found,
            // including those that fail to open below.
            ++count;
            record.bFound = 1;
            ZUL_LOG_W(3, L"DriverEx[%s]->Driver[%s]", record.strPrinterName, standard);
            // Loaded once, with the first queue found. The printer jobs get a pointer to this
            // member rather than a list of their own. If loading fails, Initialize ends with 0 and
            // the watch is not started.
            if (m_vecPaperType.empty()) {
                if (!m_paperTypes || !m_paperTypes(standard, languageId, m_vecPaperType)) {
                    ZUL_LOG_W(1, L"GetPaperTypeList LCID[%d] [%s]", languageId, standard);
                    return 0;
                }
            }
            void* handle = nullptr;
            if (m_sdk.OpenPrinterEx(standard, &handle, &CPrintController::EventCallback,
                                    &CPrintController::InitializeCallback, kOpenFlags) != 0) {
                ZUL_LOG_W(1, L"QRM_OpenPrinerEx Error [%s]", standard);
                ShowMessage(BrokenRegistrationText(record.strPrinterName));
                continue;
            }
            PrinterJobParams params;
            params.strExPrinterName = record.strPrinterName;
            params.strLinkId = record.strLinkId;
            params.strPrinterName = standard;
            params.hSdkPrinter = handle;
            params.hMainWnd = mainWnd;
            params.pPaperTypes = &m_vecPaperType;
            params.display = display;
            params.nLanguageId = languageId;
            // The job is given a function bound to this controller for deleting folders, so it
            // must not call it once the controller is gone.
            std::shared_ptr<CPrinterJob> job = CPrinterJob::Create(
                params, m_sdk, &CPrintController::PrintCallback, [this](const std::wstring& folder) { DeleteJobFolder(folder); });
            if (!job) {
                ZUL_LOG_W(1, L"Create CPrinterJob Error [%s]", standard);
                m_sdk.ClosePrinter(handle);  // no job serves it: the handle would be left open
                ShowMessage(BrokenRegistrationText(record.strPrinterName));
                continue;
            }
            m_vecLinkId.push_back(record.strLinkId);
            m_vecSdkPrinter.push_back(handle);
            m_vecPrinterJob.push_back(job);
            // Two ways to the same job: callbacks know only the SDK handle, folder records only
            // the link id.
            m_mapJobByHandle[handle] = job;
            m_mapJobByLinkId[record.strLinkId] = job;
            // Taken while the controller lock is held, so code that holds the folder lock must not
            // ask for the controller lock, or the two could block each other.
            std::lock_guard<std::mutex> info(m_jobInfoLock);
            // Creates an empty list. The rescan ignores folders whose link id has no entry, so
            // this is what makes the queue's folders count.
            m_mapJobFolders[record.strLinkId];
        }
    }
    const int result = StartMonitor();
    ZUL_LOG(3, "OUT (%d)", result);
    return result;
}

int CPrintController::StartMonitor()
{
    // Windows opens a directory only with the backup flag, and the overlapped flag lets the thread
    // wait for changes and for its other events together. The sharing modes keep the open handle
    // from blocking the programs that write jobs here.
    m_hFolder.reset(::CreateFileW(m_strSpoolFolder.c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!m_hFolder) {
        ZUL_LOG(1, "Folder open error. (%d)", static_cast<int>(::GetLastError()));
        return 0;
    }
    // This event and the next reset themselves after a wake, so several announcements made before
    // the thread gets to them lead to one rescan.
    m_hStopEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    m_hAnnounceEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    kv::platform::UniqueHandle armed(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Borrowed from the local variable above, which stays alive until the wait below has ended.
    m_hArmedEvent = armed.get();
    ::InterlockedExchange(&m_bStop, 0);
    ZUL_LOG(3, "Run FolderMonitorThreadProc");
    try {
        // Set before the thread starts, so that a thread which fails at once can clear it without
        // being overwritten.
        m_bMonitoring = true;
        m_watchThread = std::thread([this] { MonitorFolder(); });
    } catch (const std::system_error& e) {
        m_bMonitoring = false;
        m_hArmedEvent = nullptr;
        ZUL_LOG(1, "FolderMonitorThread create error. (%d)", e.code().value());
        return 0;
    }
    // Until the first read is issued nothing is reported: what is written meanwhile is found
    // by the watch's first rescan, made once the read is pending.
    kv::platform::WaitForObject(armed.get(), INFINITE);
    m_hArmedEvent = nullptr;
    // False here if the first read could not be issued: the thread clears the flag before it
    // releases the wait.
    return m_bMonitoring ? 1 : 0;
}

// Keeps one directory read outstanding and rescans the whole spool folder when something was
// added, announced or lost. The change entries serve only as a trigger; which folders changed is
// found by comparing them with the records.
void CPrintController::MonitorFolder()
{
    kv::platform::UniqueHandle io(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::vector<uint8_t> buffer(kNotifyBufferBytes);
    OVERLAPPED overlapped{};
    bool pending = false;
    for (;;) {
        // A wake by an announcement leaves the read running, and a second one must not be started
        // on the same buffer.
        if (!pending) {
            overlapped = OVERLAPPED{};
            overlapped.hEvent = io.get();
            ::ResetEvent(io.get());
            if (!::ReadDirectoryChangesW(m_hFolder.get(), buffer.data(), kNotifyBufferBytes, TRUE, kNotifyFilter, nullptr,
                                         &overlapped, nullptr)) {
                ZUL_LOG(1, "ReadDirectoryChangesW() (%d)", static_cast<int>(::GetLastError()));
                break;
            }
            pending = true;
            if (m_hArmedEvent) {
                // The folders already there are taken in now: complete ones are queued,
                // incomplete ones follow their changes. Changes inside a folder that existed
                // before the read began go unreported on some systems: a later "added" entry
                // anywhere, or an announced change, rescans them.
                UpdateFolderInfo();
                NotifyToPrinter();
                ::SetEvent(m_hArmedEvent);
                m_hArmedEvent = nullptr;
            }
        }
        const HANDLE handles[3] = {io.get(), m_hStopEvent.get(), m_hAnnounceEvent.get()};
        const DWORD woken = kv::platform::WaitForObjects(3, handles, FALSE, INFINITE);
        // Tested by the flag rather than by which event woke the thread, so a stop is obeyed
        // whatever else was signalled.
        if (m_bStop) {
            ::CancelIo(m_hFolder.get());
            // Waits until the cancelled read has really ended, because the system may write to the
            // buffer and the OVERLAPPED until then and both are locals of this function.
            DWORD ignored = 0;
            ::GetOverlappedResult(m_hFolder.get(), &overlapped, &ignored, TRUE);
            ZUL_LOG(3, "Thraed Finish");
            break;
        }
        kv::platform::SleepMs(kSettleMs);
        if (woken == WAIT_OBJECT_0 + 2) {  // announced: as an added entry
            UpdateFolderInfo();
            NotifyToPrinter();
            // The read was not looked at and is still counted as pending. If it has finished too,
            // its event is still set and the next wait returns at once.
            continue;
        }
        DWORD bytes = 0;
        const BOOL done = ::GetOverlappedResult(m_hFolder.get(), &overlapped, &bytes, FALSE);
        // Not finished yet: pending stays true, so the loop waits on the same read.
        if (!done && ::GetLastError() == ERROR_IO_INCOMPLETE) continue;
        pending = false;
        const DWORD error = done ? 0 : ::GetLastError();
        // Any other failure drops this result, and the next turn issues a new read.
        if (!done && error != ERROR_NOTIFY_ENUM_DIR) continue;
        // An overflow: 0 bytes, or (Wine) the enumerate-the-folder error.
        if (bytes == 0) {
            ZUL_LOG(3, "Buffer overflow");
            UpdateFolderInfo();
            NotifyToPrinter();
            continue;
        }
        bool added = false;
        size_t offset = 0;
        for (;;) {
            // Each entry is checked against the number of bytes returned before it is read, first
            // its fixed part and then its name.
            if (offset + sizeof(FILE_NOTIFY_INFORMATION) > bytes) break;
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data() + offset);
            // FileNameLength is in bytes and the name has no terminator, so the length has to be
            // worked out: 24 bytes are 12 characters.
            const size_t nameChars = record->FileNameLength / sizeof(wchar_t);
            if (offset + offsetof(FILE_NOTIFY_INFORMATION, FileName) + nameChars * sizeof(wchar_t) > bytes) break;
            const std::wstring name(record->FileName, nameChars);
            ZUL_LOG_W(5, L"[%d]<%s>", static_cast<int>(record->Action), name.c_str());
            // One added entry is enough, since the rescan covers every folder. Removals, renames
            // and plain writes do not cause one.
            if (record->Action == FILE_ACTION_ADDED) {
                added = true;
                break;
            }
            if (record->NextEntryOffset == 0) break;
            offset += record->NextEntryOffset;
        }
        if (added) {
            UpdateFolderInfo();
            NotifyToPrinter();
        }
    }
    m_bMonitoring = false;
    if (m_hArmedEvent) ::SetEvent(m_hArmedEvent);  // the first read failed
    m_hFolder.reset();
}

// Only signals, so the caller does not wait for the rescan, which runs on the watch thread. Before
// the watch is started and after Finalize there is no event and nothing happens.
void CPrintController::AnnounceChange()
{
    if (m_hAnnounceEvent) ::SetEvent(m_hAnnounceEvent.get());
}

bool CPrintController::Monitoring() const { return m_bMonitoring.load(); }

// The flag goes up before the event, as the thread reads it when it wakes. A stop during the
// settle pause is not lost: the event stays set until the next wait. Calling this twice is
// harmless, because the thread is joined only once.
void CPrintController::StopMonitor()
{
    ::InterlockedExchange(&m_bStop, 1);
    if (m_hStopEvent) ::SetEvent(m_hStopEvent.get());
    if (m_watchThread.joinable()) m_watchThread.join();
}

// Compares the folders on disk with the records and queues what is new or has changed. It does not
// hand anything over itself; each caller follows it with NotifyToPrinter.
void CPrintController::UpdateFolderInfo()
{
    ++m_nRescans;
    WIN32_FIND_DATAW found{};
    kv::platform::UniqueFind find(::FindFirstFileW((m_strSpoolFolder + L"\\*.*").c_str(), &found));
    if (!find) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring folder = m_strSpoolFolder + L"\\" + name;
        // strPath holds 260 characters with its terminator, so 259 is the longest path that fits.
        // A cut path would no longer match its folder in the comparison below.
        if (folder.size() >= 260) {
            ZUL_LOG_W(1, L"Folder path too long (%d) [%s]", static_cast<int>(folder.size()), folder.c_str());
            continue;
        }
        // Done before the lock is taken, because claiming the file can sleep between tries and
        // callbacks need the lock to remove finished folders.
        const std::wstring linkId = GetLinkIDFromJobFolder(folder);
        if (linkId.empty()) {
            ZUL_LOG_W(1, L"ZULGetLinkID [%s]", folder.c_str());
            continue;
        }
        std::lock_guard<std::mutex> lock(m_jobInfoLock);
        const auto list = m_mapJobFolders.find(linkId);
        if (list == m_mapJobFolders.end()) continue;  // no printer of ours: left alone
        const auto known = std::find_if(list->second.begin(), list->second.end(),
                                        [&](const JOB_FOLDER_INFO& i) { return folder == i.strPath; });
        if (known != list->second.end()) {
            const int pages = GetPageCount(folder, known->nPageCount);
            const int end = IsJobEnd(folder);
            // Only a difference from the record is passed on, so a repeated rescan of an unchanged
            // folder gives the printer no work.
            if (pages != known->nPageCount || end != known->bEndOfDocument) {
                known->nPageCount = pages;
                known->bEndOfDocument = end;
                ZUL_LOG_W(3, L"Update Folder! path[%s] page[%d] enddoc[%d]", folder.c_str(), pages, end);
                // Queues the whole record with its new totals, not the difference.
                AddJobInfoToNewList(linkId, *known);
            }
        } else {
            const JOB_FOLDER_INFO info = ReadJobFolderInfo(folder);
            ZUL_LOG_W(3, L"New Folder! path[%s] page[%d] enddoc[%d]", folder.c_str(), info.nPageCount,
                      info.bEndOfDocument);
            // The record goes into two lists: this one stays until the folder is deleted, the
            // other is handed to the printer job.
            AddJobInfo(list->second, info);
            AddJobInfoToNewList(linkId, info);
        }
    } while (::FindNextFileW(find.get(), &found));
}

// Finds out which queue a folder belongs to, claiming its job information file by renaming it if
// that has not been done. An empty result means it cannot be told now; the rescan then passes over
// the folder and asks again next time.
std::wstring CPrintController::GetLinkIDFromJobFolder(const std::wstring& folder)
{
    using namespace kv::hotfolder;
    kv::hotfolder::JobInfo info;
    std::wstring linkId;
    if (ReadJobInfo(folder, info)) linkId = info.linkid.substr(0, kLinkIdChars);
    const std::wstring plain = folder + L"\\" + kJobInfoFileName;
    if (linkId.empty() && Exists(plain)) {
        const std::wstring taken = plain + kClaimedSuffix;
        for (int attempt = 0; attempt < kRenameTries; ++attempt) {
            if (::MoveFileW(plain.c_str(), taken.c_str())) break;
            // Another thread may be claiming the same file, and its success counts as ours.
            if (!Exists(plain) && Exists(taken)) break;  // taken over meanwhile
            ZUL_LOG_W(3, L"Rename Faild [%s]->[%s] Folder[%s] (%d)", plain.c_str(), taken.c_str(), folder.c_str(),
                      static_cast<int>(::GetLastError()));
            if (attempt + 1 < kRenameTries) kv::platform::SleepMs(kRetryWaitMs);
        }
        // Read again however the loop ended; if no try succeeded, the link id simply stays empty.
        if (ReadJobInfo(folder, info)) linkId = info.linkid.substr(0, kLinkIdChars);
    }
    return linkId;
}

JOB_FOLDER_INFO CPrintController::ReadJobFolderInfo(const std::wstring& folder)
{
    // Starts out zeroed, so a time that cannot be read stays all zeros.
    JOB_FOLDER_INFO info{};
    lstrcpynW(info.strPath, folder.c_str(), 260);
    kv::hotfolder::JobInfo job;
    if (ReadJobInfo(folder, job)) {
        info.stSubmitted.wYear = job.orderTime.wYear;
        info.stSubmitted.wMonth = job.orderTime.wMonth;
        info.stSubmitted.wDayOfWeek = job.orderTime.wDayOfWeek;
        info.stSubmitted.wDay = job.orderTime.wDay;
        info.stSubmitted.wHour = job.orderTime.wHour;
        info.stSubmitted.wMinute = job.orderTime.wMinute;
        info.stSubmitted.wSecond = job.orderTime.wSecond;
        info.stSubmitted.wMilliseconds = job.orderTime.wMilliseconds;
    }
    info.nPageCount = GetPageCount(folder, 0);
    info.bEndOfDocument = IsJobEnd(folder);
    WIN32_FIND_DATAW found{};
    // Searching for the folder's own path, without a wildcard, returns the entry of the folder
    // itself and with it the creation time that the lists are ordered by.
    kv::platform::UniqueFind find(::FindFirstFileW(folder.c_str(), &found));
    if (find) {
        ::FileTimeToSystemTime(&found.ftCreationTime, &info.stCreated);
    } else {
        ZUL_LOG_W(1, L"FindFirstFile() (%d) [%s]", static_cast<int>(::GetLastError()), folder.c_str());
    }
    return info;
}

// Called with the folder lock held, as in UpdateFolderInfo; it takes no lock itself.
void CPrintController::AddJobInfoToNewList(const std::wstring& linkId, const JOB_FOLDER_INFO& info)
{
    auto& list = m_mapNewJobInfo[linkId];
    // The pointer is also null after a hand-over, because NotifyToPrinter moves the list out and
    // leaves the map entry in place.
    if (!list) list = std::make_unique<std::vector<JOB_FOLDER_INFO>>();
    AddJobInfo(*list, info);
}

void CPrintController::NotifyToPrinter()
{
    for (const std::wstring& linkId : m_vecLinkId) {
        std::unique_ptr<std::vector<JOB_FOLDER_INFO>> list;
        {
            std::lock_guard<std::mutex> lock(m_jobInfoLock);
            const auto found = m_mapNewJobInfo.find(linkId);
            if (found == m_mapNewJobInfo.end() || !found->second) continue;
            // Ownership leaves the map under the lock, and the printer job is called after it is
            // released. Folders found from now on start a new list.
            list = std::move(found->second);
        }
        ZUL_LOG(5, "UpdateJobInfo");
        if (const auto job = FindJob(linkId)) job->AddNewJobInfo(std::move(list));
    }
}

bool CPrintController::DeleteJobFolder(const std::wstring& folder)
{
    // Must come before the deletion: the link id is read from a file inside the folder.
    const std::wstring linkId = GetLinkIDFromJobFolder(folder);
    if (linkId.empty()) {
        ZUL_LOG_W(1, L"ZULGetLinkID [%s]", folder.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_jobInfoLock);
        const auto list = m_mapJobFolders.find(linkId);
        if (list != m_mapJobFolders.end()) {
            const auto found = std::find_if(list->second.begin(), list->second.end(),
                                            [&](const JOB_FOLDER_INFO& i) { return folder == i.strPath; });
            if (found != list->second.end()) list->second.erase(found);
        }
        ZUL_LOG_W(5, L"Delete JOB_FOLDER_INFO [%s] [%s]", folder.c_str(), linkId.c_str());
    }
    DeleteFolder(folder.c_str(), m_bKeepFiles != 0);
    // Files may still be open for a moment. After the first attempt up to ten more follow, 500 ms
    // apart, so the calling thread can be held here for about 5 seconds.
    for (int retry = 0; retry < kDeleteRetries && Exists(folder); ++retry) {
        kv::platform::SleepMs(kRetryWaitMs);
        DeleteFolder(folder.c_str(), m_bKeepFiles != 0);
    }
    // Says that the folder's queue was identified, not that the folder is gone.
    return true;
}

void CPrintController::Finalize()
{
    // With the watch thread ended, no further folders are handed to printer jobs that are about to
    // stop.
    StopMonitor();
    // The printer jobs stop first: no job uses its SDK printer once that is closed. They stay
    // until the callbacks are done: once the SDK printers are closed no callback is queued for
    // them, and until then a job that completed meanwhile still reaches its printer job and has
    // its folder deleted, not printed again at the next start.
    {
        std::vector<std::shared_ptr<CPrinterJob>> stopping;
        {
            std::lock_guard<std::mutex> lock(m_controllerLock);
            // Copied so that Stop runs without the lock, which callbacks need to find their
            // printer job meanwhile.
            stopping = m_vecPrinterJob;
        }
        for (const auto& job : stopping) job->Stop();
    }
    for (void* handle : m_vecSdkPrinter) m_sdk.ClosePrinter(handle);
    m_vecSdkPrinter.clear();
    // A callback already running (a completion deleting its job folder) ends first; none
    // begins from now on.
    Routing().Withdraw(this);
    std::vector<std::shared_ptr<CPrinterJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_controllerLock);
        m_mapJobByHandle.clear();
        m_mapJobByLinkId.clear();
        // Swapped out under the lock but destroyed after it, so no printer job's destructor runs
        // while the lock is held.
        jobs.swap(m_vecPrinterJob);
    }
    jobs.clear();  // each deletes its remaining jobs' edition-B spooler jobs; their folders stay
    {
        std::lock_guard<std::mutex> lock(m_jobInfoLock);
        m_mapJobFolders.clear();
        m_mapNewJobInfo.clear();
    }
    m_vecLinkId.clear();
    m_hStopEvent.reset();
    m_hAnnounceEvent.reset();
}

int CPrintController::DoPrint()
{
    std::vector<std::shared_ptr<CPrinterJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_controllerLock);
        jobs = m_vecPrinterJob;
    }
    // Runs on a copy of the list, so the controller lock is not held while printer jobs are
    // called. The result of DoPrint is the number of printer jobs, not of prints.
    for (const auto& job : jobs) job->Wake();
    // A folder still being written is looked at again at a wake, at most once a second: the
    // watch does not report every change inside a folder on every system (under Wine a file
    // made in a folder created after the watch began can go unreported), and its end marker
    // must not be missed.
    const uint64_t now = kv::platform::NowMs();
    if (now - m_lastWakeRescanMs.load() < kWakeRescanMs) return static_cast<int>(jobs.size());
    bool incomplete = false;
    {
        std::lock_guard<std::mutex> lock(m_jobInfoLock);
        for (const auto& [link, folders] : m_mapJobFolders)
            for (const JOB_FOLDER_INFO& folder : folders) incomplete = incomplete || folder.bEndOfDocument == 0;
    }
    if (incomplete) {
        // The time is noted only when a rescan is announced. While every folder is complete it
        // stays old, so the first wake that meets an incomplete folder announces one without
        // waiting.
        m_lastWakeRescanMs = now;
        AnnounceChange();
    }
    return static_cast<int>(jobs.size());
}

int CPrintController::GetJobCount()
{
    std::vector<std::shared_ptr<CPrinterJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_controllerLock);
        jobs = m_vecPrinterJob;
    }
    int count = 0;
    for (const auto& job : jobs) count += job->GetJobCount();
    return count;
}

// The shared pointer keeps the printer job alive for the caller after the lock is released, even
// if Finalize empties the maps. Null means that no printer was registered under this link id.
std::shared_ptr<CPrinterJob> CPrintController::FindJob(const std::wstring& linkId) const
{
    std::lock_guard<std::mutex> lock(m_controllerLock);
    const auto found = m_mapJobByLinkId.find(linkId);
    if (found == m_mapJobByLinkId.end()) return nullptr;
    return found->second;
}

std::shared_ptr<CPrinterJob> CPrintController::FindJobByHandle(void* printer) const
{
    std::lock_guard<std::mutex> lock(m_controllerLock);
    const auto found = m_mapJobByHandle.find(printer);
    if (found == m_mapJobByHandle.end()) return nullptr;
    return found->second;
}

// Returns a copy, so the caller can go through it while the watch thread changes the records.
std::vector<JOB_FOLDER_INFO> CPrintController::JobFolders(const std::wstring& linkId)
{
    std::lock_guard<std::mutex> lock(m_jobInfoLock);
    const auto found = m_mapJobFolders.find(linkId);
    if (found == m_mapJobFolders.end()) return {};
    return found->second;
}

int CPrintController::GetListJobInfo(const std::wstring& linkId, std::vector<JOB_LIST_INFO>& list)
{
    const auto job = FindJob(linkId);
    if (!job) {
        ZUL_LOG_W(1, L"Printer Not Found. LinkiD[%s]", linkId.c_str());
        return 0;
    }
    return job->GetListJobInfo(list);
}

int CPrintController::GetPrinterStatus(const std::wstring& linkId)
{
    const auto job = FindJob(linkId);
    if (!job) {
        ZUL_LOG_W(1, L"Printer Not Found. LinkiD[%s]", linkId.c_str());
        // An unknown printer is reported as being in error, so the caller needs no separate case
        // for it.
        return CPrinterStatus::kStatusError;
    }
    return job->Status().PolledStatus();
}

int CPrintController::CancelJob(const std::wstring& linkId, const std::vector<int>& ids)
{
    const auto job = FindJob(linkId);
    if (!job) {
        ZUL_LOG_W(1, L"Printer Not Found. LinkiD[%s]", linkId.c_str());
        return 0;
    }
    std::vector<std::wstring> folders;
    const int result = job->CancelJob(ids, folders);
    // Folders are deleted only for result 1; with any other result they stay where they are.
    if (result == 1)
        for (const std::wstring& folder : folders) DeleteJobFolder(folder);
    return result;
}

void CPrintController::DispStatusWindow(const std::wstring& linkId)
{
    const auto job = FindJob(linkId);
    if (!job) {
        ZUL_LOG_W(1, L"Printer Not Found. LinkiD[%s]", linkId.c_str());
        return;
    }
    job->Status().MarkShown();
    // There may be no window, in which case only the mark made above remains.
    if (const HWND dialog = job->Status().Window()) {
        ::ShowWindow(dialog, SW_SHOW);
        ::SetForegroundWindow(dialog);
    }
}

int CPrintController::CallbacksRunning() { return Routing().Running(); }

bool CPrintController::ServingCallbacks() { return Routing().Serving(); }

// The SDK calls a plain function without an object, so the controller comes from the routing and
// the printer job from the handle in the data. An event for a handle that is not registered is
// dropped.
void CALLBACK CPrintController::EventCallback(QRMEventCallbackData* data)
{
    if (!data) return;
    const CallbackScope scope;
    if (!scope.Controller()) return;
    if (const auto job = scope.Controller()->FindJobByHandle(data->Handle)) job->Status().NotifyEvent(*data);
}

void CALLBACK CPrintController::InitializeCallback(QRMFinishInitializeCallbackData* data)
{
    if (!data) return;
    const CallbackScope scope;
    if (!scope.Controller()) return;
    if (const auto job = scope.Controller()->FindJobByHandle(data->Handle)) job->NotifyInitializeCompletion(*data);
}

void __cdecl CPrintController::PrintCallback(QRMPrintCompletionData* data)
{
    if (!data) return;
    // Declared ahead of the job pointer and the folder and so destroyed after them: the callback
    // counts as running until it has let go of the printer job.
    const CallbackScope scope;
    CPrintController* controller = scope.Controller();
    if (!controller) return;
    const auto job = controller->FindJobByHandle(data->Handle);
    if (!job) return;
    std::wstring folder;
    job->NotifyPrintCompletion(*data, folder);
    // The deletion and its retries run inside the scope, so Finalize waits for them before it
    // clears the folder records.
    if (!folder.empty()) controller->DeleteJobFolder(folder);
}
