#include "driver/statusmonitor/acquisition/StatusChannel.h"

#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/clock.h"

#include <string>

namespace {

class LibrarySection {
public:
    LibrarySection() { RyxapiSection().Lock(); }
    ~LibrarySection() { RyxapiSection().Unlock(); }
};

std::wstring ModelField(const CStmString& id) {
    const std::wstring text(id.c_str(), id.GetLength());
    const size_t at = text.find(L"MDL:");
    if (at == std::wstring::npos) return std::wstring();
    const size_t end = text.find(L';', at + 4);
    return text.substr(at + 4, end == std::wstring::npos ? std::wstring::npos : end - at - 4);
}

}  // namespace

CRyxStatChannel::~CRyxStatChannel() { EndStatusThread(true); }

DWORD WINAPI CRyxStatChannel::ThreadMain(LPVOID self) {
    static_cast<CRyxStatChannel*>(self)->RyxStatusThreadMain();
    return 0;
}

bool CRyxStatChannel::StartStatusThread(HWND window, Callback callback, void* user) {
    if (m_bRunning) return false;
    EndStatusThread(true);
    m_hWnd = window;
    m_callback = callback;
    m_user = user;
    m_hStop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_bRunning = true;
    m_hThread.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!m_hThread) m_bRunning = false;
    return static_cast<bool>(m_hThread);
}

void CRyxStatChannel::EndStatusThread(bool wait) {
    CStmTrace trace(L"CRyxStatChannel::EndStatusThread");
    trace.Trace(L"Enter CRyxStatChannel::EndStatusThread");
    m_bRunning = false;
    if (m_hStop) SetEvent(m_hStop.get());
    if (wait && m_hThread) {
        WaitForSingleObject(m_hThread.get(), INFINITE);
        m_hThread.reset();
    }
    trace.Trace(L"Exit CRyxStatChannel::EndStatusThread\n");
}

uint32_t CRyxStatChannel::EnumChannel(int index) {
    static const uint32_t kinds[] = {0x4, 0x10000005, 0x10010003};
    return index >= 0 && index < 3 ? kinds[index] : 0;
}

int CRyxStatChannel::OpenStatusChannel() {
    CStmTrace trace(L"CRyxStatChannel::OpenStatusChannel");
    uint32_t kind = 0;
    for (int i = 0;; ++i) {
        const uint32_t k = EnumChannel(i);
        if (k == 0) break;
        const int s = SelectChannel(k, 4);
        if (s == 1) {
            kind = k;
            break;
        }
        if (s == -1) break;
    }
    trace.Trace(L"SelChannelNo. = %#x\n", kind);
    if (kind == 0) return -1;
    return OpenChannel() > 0 ? 1 : 0;
}

int32_t CRyxStatChannel::GetPrinterStatus() {
    if (m_hChannel < 0) return -1;
    CStmTrace trace(L"CRyxStatChannel::GetPrinterStatus");
    LibrarySection section;
    uint32_t size = 0;
    int32_t r = RyxGetStatus(m_hChannel, nullptr, &size);
    trace.Trace(L"RyxGetStatus(1st) : %d\n", r);
    if (r == 0 || r == RYXER_BUSY) return r;
    if (r < 0 && r != RYXER_BUFFERSIZE) return r;
    std::vector<uint8_t> buffer(size + 1, 0);
    r = RyxGetStatus(m_hChannel, buffer.data(), &size);
    trace.Trace(L"RyxGetStatus(2nd) : %d\n", r);
    if (r <= 0) return r;
    buffer.resize(std::min<size_t>(size, buffer.size()));
    m_status = std::move(buffer);
    return 1;
}

void CRyxStatChannel::Report(UINT message, WPARAM wParam) {
    if (m_hWnd != nullptr)
        PostMessageW(m_hWnd, message, wParam, 0);
    else if (m_callback != nullptr)
        m_callback(m_user, message, wParam, 0);
}

void CRyxStatChannel::Pause(DWORD ms) {
    auto& clock = kv::platform::CurrentClock();
    if (m_hStop) clock.WaitForObject(m_hStop.get(), ms);
    else clock.SleepMs(ms);
}

void CRyxStatChannel::RyxStatusThreadMain() {
    CStmTrace trace(L"CRyxStatChannel::RyxStatusThreadMain");
    Pause(500);
    if (!m_bRunning) return;
    if (m_hChannel < 0) {
        const int opened = OpenStatusChannel();
        if (opened <= 0) {
            Report(WM_STM_CHANNEL_ERROR, static_cast<WPARAM>(static_cast<intptr_t>(opened)));
            return;
        }
    }
    if (!m_bRunning) return;
    const int32_t r = GetPrinterStatus();
    if (!m_bRunning) return;
    Report(WM_RESULT_RYXSTATUS, static_cast<WPARAM>(static_cast<intptr_t>(r)));
    trace.Trace(L"CRyxStatChannel::Status loop end\n");
}

CDetailRyxStatus::~CDetailRyxStatus() { EndStatusThread(true); }

bool CDetailRyxStatus::Initialize(const wchar_t* printerName, const wchar_t* printerPath, const wchar_t* modelId,
                                  const wchar_t* mapSuffix) {
    if (m_bRunning) return false;
    if (printerName != nullptr) m_csPrnName = printerName;
    if (printerPath != nullptr) m_csPrnPath = printerPath;
    if (modelId != nullptr) m_csPrnID = modelId;
    if (mapSuffix != nullptr) {
        std::wstring name = std::wstring(kPrintTimeMonitorMapPrefix) + mapSuffix;
        for (wchar_t& c : name)
            if (c == L'\\') c = L'/';
        m_strMapName = name.c_str();
        CStmTrace trace(L"CDetailRyxStatus::Initialize");
        trace.Trace(L"MonitorMapFile = %s\n", m_strMapName.c_str());
    }
    return true;
}

int CDetailRyxStatus::CheckModelIDFromRYXAPI() {
    CStmString id = GetDeviceID(1, m_csPrnName);
    if (id.IsEmpty()) id = GetDeviceID(0, m_csPrnPath);
    const std::wstring model = ModelField(id);
    if (model.empty()) return -1;
    return lstrcmpiW(model.c_str(), m_csPrnID) == 0 ? 1 : -2;
}

int CDetailRyxStatus::CheckRegComStatus() {
    switch (GetComStatus(m_csPrnName, m_csPrnPath)) {
    case 0: return -1;
    case 1: return 1;
    case 3: return -2;
    case 4: return -3;
    case 5: return -4;
    default: return 0;
    }
}

int CDetailRyxStatus::CheckRegValue(const wchar_t* value) {
    wchar_t path[MAX_PATH] = {};
    if (!StatusTargetKey(m_csPrnName, m_csPrnPath, path)) return 1;
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    if (!key.IsOpen()) return 1;
    switch (key.GetDWORD(value, 2)) {
    case 0: return -1;
    case 1: return 1;
    default: return 0;
    }
}

int CDetailRyxStatus::CheckRegComStatus2() { return CheckRegValue(L"ComStatus2"); }
int CDetailRyxStatus::CheckRegComStatus3() { return CheckRegValue(L"ComStatus3"); }

int32_t CDetailRyxStatus::GetPrinterStatus() {
    CStmTrace trace(L"CDetailRyxStatus::GetPrinterStatus");
    LibrarySection section;
    if (m_bFromRegistry) {
        trace.Trace(L"from Registry\n");
        wchar_t path[MAX_PATH] = {};
        if (!StatusTargetKey(m_csPrnName, m_csPrnPath, path)) return trace.Trace(L"no target key\n"), -1;
        CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
        if (!key.IsOpen()) return trace.Trace(L"target key not opened\n"), -1;
        if (key.GetValueSize(L"Status") == 0) return trace.Trace(L"no Status value\n"), -1;
        return 1;
    }
    trace.Trace(L"from RyxGetStatus\n");
    uint32_t size = 0;
    int32_t r = RyxGetStatus(m_hChannel, nullptr, &size);
    if (r == 0) return 0;
    if (r == RYXER_BUSY) return -2;
    if (r < 0 && r != RYXER_BUFFERSIZE) return -1;
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 1, 0);
    r = RyxGetStatus(m_hChannel, buffer.data(), &size);
    if (r == 0) return 0;
    if (r < 0) return -1;
    buffer.resize(std::min<size_t>(size, buffer.size()));
    if (RegisterTargetPrinter(m_csPrnName, m_csPrnPath, m_csPrnID, nullptr, nullptr, nullptr) != 0)
        return trace.Trace(L"RegisterTargetPrinter failed\n"), 0;
    SetRegStatus(m_csPrnName, m_csPrnPath, buffer.data(), static_cast<uint32_t>(buffer.size()),
                 m_bSelected ? m_Selected.dwChannel : 0);
    m_status = std::move(buffer);
    return 1;
}

void CDetailRyxStatus::RyxStatusThreadMain() {
    CStmTrace trace(L"CDetailRyxStatus::RyxStatusThreadMain");
    trace.Trace(L"Status loop start\n");
    Pause(500);
    int32_t period = 0, tick = 0;
    bool modelChecked = false;
    while (m_bRunning) {
        if (tick >= period) {
            tick = 0;
            {
                const kv::platform::UniqueHandle map(
                    m_strMapName.IsEmpty() ? nullptr : OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, m_strMapName));
                m_bFromRegistry = map ? 1 : 0;
            }
            trace.Trace(L"Printing = %s\n", m_bFromRegistry ? L"TRUE" : L"FALSE");
            int r = 1;
            if (m_bFromRegistry) {
                if (m_bWaitAlertMode) {
                    r = CheckRegComStatus2();
                    if (r == 1) SetRegComStatus2(m_csPrnName, m_csPrnPath, 2);
                } else if (m_bInkZModeFlg) {
                    r = CheckRegComStatus3();
                    if (r == 1) SetRegComStatus3(m_csPrnName, m_csPrnPath, 2);
                } else {
                    r = CheckRegComStatus();
                    if (r == 1) SetRegComStatus1(m_csPrnName, m_csPrnPath, 2);
                }
                if (r == 1) modelChecked = true;
            } else if (!modelChecked) {
                r = CheckModelIDFromRYXAPI();
                if (r == 1) modelChecked = true;
            }
            if (!m_bRunning) break;
            if (r < 0) {
                trace.Trace(L"Error deviceID process\n");
                if (m_hWnd != nullptr) PostMessageW(m_hWnd, WM_STM_MODEL_ERROR, static_cast<WPARAM>(static_cast<intptr_t>(r)), 0);
            } else {
                bool open = m_hChannel >= 0;
                if (!open) {
                    const int opened = OpenStatusChannel();
                    open = opened > 0;
                    if (!open) {
                        if (opened == -1) r = -1;
                        trace.Trace(L"Error:GetChannel(), Result : %d\n", opened);
                        trace.Trace(L"Error status channel process\n");
                        if (m_hWnd != nullptr)
                            PostMessageW(m_hWnd, WM_STM_CHANNEL_ERROR, static_cast<WPARAM>(static_cast<intptr_t>(r)), 0);
                    }
                }
                if (open && r == 1) {
                    r = GetPrinterStatus();
                    trace.Trace(L"Before PostMessage(WM_RESULT_RYXSTATUS), iResult = %d\n", r);
                    if (m_hWnd != nullptr) PostMessageW(m_hWnd, WM_RESULT_RYXSTATUS, static_cast<WPARAM>(static_cast<intptr_t>(r)), 0);
                    trace.Trace(L"After PostMessage(WM_RESULT_RYXSTATUS), iResult = %d\n", r);
                }
            }
            if (m_bFromRegistry) period = 1;
            else if (m_hChannel < 0) period = m_nPollPeriod;
            else if (m_Selected.wMode & 0x8000) period = m_nSlowPollPeriod;
            else period = m_nPollPeriod;
        }
        ++tick;
        Pause(1000);
    }
    trace.Trace(L"Exit CDetailRyxStatus::RyxStatusThreadMain\n");
}
