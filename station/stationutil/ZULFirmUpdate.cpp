#include "station/stationutil/ZULFirmUpdate.h"

#include "common/PrinterDBAccessor.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <atomic>
#include <cstring>

namespace {
constexpr int kOffline = -21;
constexpr int kNotNeeded = -17;
constexpr uint32_t kOpenFlags = 3;

// The unit the SDK's callbacks reach.
std::atomic<CZULFirmUpdate*> g_current{nullptr};

template <class Fn>
bool Bind(HMODULE module, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(GetProcAddress(module, name));
    return out != nullptr;
}
}  // namespace

bool ZULBindFirmUpdateSdk(HMODULE ashgrove, ZULFirmUpdateSdk& out) {
    if (!ashgrove) return false;
    bool ok = Bind(ashgrove, "QRM_OpenPrinterEx", out.OpenPrinterEx);
    ok = Bind(ashgrove, "QRM_ClosePrinter", out.ClosePrinter) && ok;
    ok = Bind(ashgrove, "QRM_GetPrinterInformation", out.GetPrinterInformation) && ok;
    ok = Bind(ashgrove, "QRM_PerformMaintenance", out.PerformMaintenance) && ok;
    return ok;
}

CZULFirmUpdate& CZULFirmUpdate::GetInstance() {
    static CZULFirmUpdate* s_instance = [] {
        ZULFirmUpdateSdk sdk;
        wchar_t path[kZULPathBufferSize] = {};
        if (ZULUtilGetModulePathForSDK(ZULModuleID_QRM_SDK, ZULArch_x86, path) == ZULERROR_NO_ERROR) {
            HMODULE library = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);  // kept for the process
            if (!ZULBindFirmUpdateSdk(library, sdk)) ZUL_LOG_W(1, L"Ashgrove not usable [%s]", path);
        }
        return new CZULFirmUpdate(sdk);  // destroyed with the process
    }();
    return *s_instance;
}

CZULFirmUpdate::CZULFirmUpdate(const ZULFirmUpdateSdk& sdk, uint32_t maintenanceId) : m_sdk(sdk), m_maintenanceId(maintenanceId) {
    g_current = this;
}

CZULFirmUpdate::~CZULFirmUpdate() {
    CZULFirmUpdate* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

void CALLBACK CZULFirmUpdate::OnFinishMaintenance(QRMFinishMaintenanceCallbackData* data) {
    CZULFirmUpdate* unit = g_current.load();
    if (unit && data) unit->CallbackNotifyMaintenance(*data);
}

bool CZULFirmUpdate::GetError() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bError;
}

std::vector<int> CZULFirmUpdate::FailedPositions() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_failed;
}

std::vector<std::wstring> CZULFirmUpdate::FailedPrinters() const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::wstring> names;
    for (int index : m_failed) {
        if (index >= 0 && index < static_cast<int>(m_printers.size())) names.push_back(m_printers[index]);
    }
    return names;
}

void CZULFirmUpdate::CloseAll() {
    std::map<int, void*> handles;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        handles.swap(m_indexToHandle);
        m_handleToIndex.clear();
    }
    for (const auto& [index, handle] : handles) {
        ZUL_LOG(3, "QRM_ClosePrinter %d", static_cast<int>(reinterpret_cast<uintptr_t>(handle)));
        if (m_sdk.ClosePrinter) m_sdk.ClosePrinter(handle);
    }
}

int CZULFirmUpdate::UpdateFirmware(bool checkOnly) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_nPending > 0 || m_bWalking) {
            ZUL_LOG(1, "UpdateFirmware: updates of the previous run are pending");
            m_bError = true;
            return 0;
        }
        m_bError = false;
        m_bStarted = false;
        m_printers.clear();
        m_handleToIndex.clear();
        m_indexToHandle.clear();
        m_failed.clear();
    }
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> list;
    if (db == nullptr) {
        ZUL_LOG(3, "CPrinterDBAccessor::GetInstance Error");
        std::lock_guard<std::mutex> lock(m_lock);
        m_bError = true;
        return 0;
    }
    if (!db->GetPrinterList(list) || !m_sdk.Complete()) {
        ZUL_LOG(3, "Error : GetPrinterList");
        std::lock_guard<std::mutex> lock(m_lock);
        m_bError = true;
        return 0;
    }
    int count = 0;
    const int n = static_cast<int>(list.size());
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bWalking = true;
        for (const auto& info : list) m_printers.push_back(info.wstrQueueName);
    }
    for (int i = 0; i < n; ++i) {
        const wchar_t* name = list[i].wstrQueueName;
        const int position = i + 1;
        ZUL_LOG_W(3, L"QRM_OpenPrinter %s", name);
        void* handle = nullptr;
        int result = m_sdk.OpenPrinterEx(name, &handle, nullptr, nullptr, &CZULFirmUpdate::OnFinishMaintenance, nullptr,
                                         nullptr, kOpenFlags);
        if (result != 0) {
            ZUL_LOG_W(3, L"QRM_OpenPrinter Error : %d : %d/%d Printer=%s", result, position, n, name);
            continue;
        }
        const int h = static_cast<int>(reinterpret_cast<uintptr_t>(handle));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_handleToIndex[handle] = i;
            m_indexToHandle[i] = handle;
        }
        if (checkOnly) {
            uint8_t record[kZULFirmwareInformationSize] = {};
            result = m_sdk.GetPrinterInformation(handle, kZULInformationFirmware, record);
            uint32_t needed = 0;
            std::memcpy(&needed, record + kZULFirmwareInformationSize - 4, 4);
            if (result == kOffline) {
                ZUL_LOG_W(3, L"QRM_GetPrinterInformation Error : OFFLINE : %d/%d Printer=%s Handle=%d", position, n, name, h);
            } else if (result != 0) {
                ZUL_LOG_W(3, L"QRM_GetPrinterInformation Error : %d : %d/%d Printer=%s Handle=%d", result, position, n, name, h);
                std::lock_guard<std::mutex> lock(m_lock);
                m_bError = true;
                m_failed.push_back(i);
            } else if (needed == 1) {
                ++count;
                ZUL_LOG_W(3, L"Need FirmUpdate : %d/%d Printer=%s Handle=%d", position, n, name, h);
            }
            continue;
        }
        ZUL_LOG(3, "QRM_PerformMaintenance");
        {
            // Counted before the start: a completion may arrive before the call returns.
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_nPending;
        }
        result = m_sdk.PerformMaintenance(handle, m_maintenanceId, nullptr, nullptr);
        if (result == 0) {
            ZUL_LOG_W(3, L"QRM_PerformMaintenance OK : %d/%d Printer=%s Handle=%d", position, n, name, h);
            ++count;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            --m_nPending;
            if (result != kOffline && result != kNotNeeded) {
                m_bError = true;
                m_failed.push_back(i);
            }
        }
        if (result == kOffline)
            ZUL_LOG_W(3, L"QRM_PerformMaintenance Error : OFFLINE : %d/%d Printer=%s Handle=%d", position, n, name, h);
        else if (result == kNotNeeded)
            ZUL_LOG_W(3, L"QRM_PerformMaintenance Error : NOTNEED : %d/%d Printer=%s Handle=%d", position, n, name, h);
        else
            ZUL_LOG_W(3, L"QRM_PerformMaintenance Error : %d : %d/%d Printer=%s Handle=%d", result, position, n, name, h);
    }
    bool finishHere = false;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bWalking = false;
        m_bStarted = !checkOnly && count > 0;
        // Without started updates the run ends here; with them, here only when every completion
        // arrived during the walk.
        finishHere = !m_bStarted || m_nPending == 0;
        post = m_bStarted && m_nPending == 0;
    }
    if (finishHere) {
        ZUL_LOG(3, "CheckOnly=%d UpdateCount=%d", checkOnly ? 1 : 0, count);
        CloseAll();
        if (post && m_hWnd) PostMessageW(m_hWnd, kZULFirmUpdateDoneMessage, 0, 0);
    }
    return count;
}

void CZULFirmUpdate::CallbackNotifyMaintenance(const QRMFinishMaintenanceCallbackData& data) {
    const int h = static_cast<int>(reinterpret_cast<uintptr_t>(data.Handle));
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (data.Result == 1) {
            ZUL_LOG(3, "OK : Printerhandle=%d", h);
        } else {
            m_bError = true;
            const auto found = m_handleToIndex.find(data.Handle);
            if (found != m_handleToIndex.end()) m_failed.push_back(found->second);
            ZUL_LOG(3, "ERROR : %d : Printerhandle=%d", static_cast<int>(data.Result), h);
        }
        if (m_nPending > 0) --m_nPending;
        last = m_nPending == 0 && !m_bWalking;
    }
    if (last) {
        CloseAll();
        if (m_hWnd) PostMessageW(m_hWnd, kZULFirmUpdateDoneMessage, 0, 0);
    }
}
