#include "driver/statusmonitor/acquisition/CmdChannel.h"

#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/clock.h"

#include <string>

namespace {

class LibrarySection {
public:
    LibrarySection() { RyxapiSection().Lock(); }
    ~LibrarySection() { RyxapiSection().Unlock(); }
};

std::string Narrow(const CStmString& text) {
    std::string out;
    for (size_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text.c_str()[i] & 0x7F);
    return out;
}

}  // namespace

int32_t CRyxApiEx::LocalReply(std::vector<uint8_t>& reply) {
    reply.clear();
    uint32_t size = 0;
    int32_t r = RyxReceive(m_hChannel, nullptr, &size);
    if (r == RYXER_NODATA) return 0;
    if (r < 0 && r != RYXER_BUFFERSIZE) return r;
    if (size == 0) return 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 1, 0);
    r = RyxReceive(m_hChannel, buffer.data(), &size);
    CStmTrace trace(L"CRyxApiEx::GetPrinterReply");
    trace.Trace(L"iResult = %d, iSize = %d\n", r, static_cast<int>(size));
    if (r == RYXER_NODATA) return 0;
    if (r < 0) return r;
    buffer.resize(std::min<size_t>(size, buffer.size()));
    reply = std::move(buffer);
    return static_cast<int32_t>(reply.size());
}

int32_t CRyxApiEx::GetPrinterReply(std::vector<uint8_t>& reply) { return LocalReply(reply); }

int32_t CRyxApiEx::CommonRyxSend(const uint8_t* bytes, uint32_t length, std::vector<uint8_t>& reply) {
    reply.clear();
    if (m_hChannel < 0) return RYXER_NOCHANNEL;
    LibrarySection section;
    struct UnderWay {
        std::atomic<bool>& flag;
        std::atomic<uint32_t>& steps;
        UnderWay(std::atomic<bool>& f, std::atomic<uint32_t>& s) : flag(f), steps(s) {
            ++steps;
            flag = true;
        }
        ~UnderWay() {
            flag = false;
            ++steps;
        }
    } underWay(m_bInExchange, m_nExchangeSteps);
    const int32_t sent = RyxSend(m_hChannel, bytes, length);
    if (sent < 0) return sent;
    return GetPrinterReply(reply);
}

int32_t CRyxApiEx::GetCsicReplacementReset(std::vector<uint8_t>& reply) {
    if (m_hChannel < 0) return RYXER_NOCHANNEL;
    const CommandBytes ex = ReplacementResetCommand();
    return CommonRyxSend(ex.data(), static_cast<uint32_t>(ex.size()), reply);
}

CommandRoad CRyxApiEx2::Road() const {
    if (!OnNetworkChannel()) return CommandRoad::Local;
    if (m_nPrintServerType == 1) return CommandRoad::D4;
    if (m_nPrintServerType == 0) return CommandRoad::Legacy;
    return CommandRoad::Local;
}

int32_t CRyxApiEx2::GetPrinterReply(std::vector<uint8_t>& reply) {
    if (!OnNetworkChannel()) return LocalReply(reply);
    std::vector<uint8_t> packet;
    const int32_t r = LocalReply(packet);
    reply.clear();
    if (r <= 0) return r;
    CStmTrace trace(L"CRyxApiEx2::GetPrinterReply");
    trace.Trace(L"< REAL DATA >\n");
    const int32_t n = UnwrapSnmpReply(packet.data(), packet.size(), reply, m_bySnmpErrorStatus);
    if (n == 0) trace.Trace(L"Packet result error\n");
    return n;
}

int32_t CRyxApiEx2::GetCsicReplacementResetNetWork(std::vector<uint8_t>& reply) {
    const std::vector<uint8_t> packet = BuildNetWkMibD4(m_snmp, ReplacementResetCommand());
    return CommonRyxSend(packet.data(), static_cast<uint32_t>(packet.size()), reply);
}

int32_t CRyxApiEx2::GetCsicReplacementReset(std::vector<uint8_t>& reply) {
    if (m_hChannel < 0) return RYXER_NOCHANNEL;
    if (Road() == CommandRoad::D4) return GetCsicReplacementResetNetWork(reply);
    if (Road() == CommandRoad::Local && m_bSelected && m_Selected.dwChannel == 0x10000005)
        return CRyxApiEx::GetCsicReplacementReset(reply);
    return -1;
}

int32_t CRyxApiEx2::GetPrinterStatus(std::vector<uint8_t>& reply) {
    const std::vector<uint8_t> packet = BuildNetWkMibD4(m_snmp, StatusProbeCommand());
    return CommonRyxSend(packet.data(), static_cast<uint32_t>(packet.size()), reply);
}

int32_t CRyxApiEx2::CheckPrintServer() {
    if (!OnNetworkChannel()) return -1;
    const CStmString id = GetDeviceID(m_nNameKind, m_strPrinter);
    if (!DeviceIdListsD4(Narrow(id))) return -1;
    std::vector<uint8_t> reply;
    m_nPrintServerType = GetPrinterStatus(reply) > 0 ? 1 : 0;
    CStmTrace trace(L"CRyxApiEx2::CheckPrintServer");
    trace.Trace(L"result : Print Server Type = %d\n", m_nPrintServerType);
    return m_nPrintServerType;
}

CRyxCmdChnl::~CRyxCmdChnl() { EndBlockingThread(true); }

bool CRyxCmdChnl::StartThread() {
    m_hStop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_bRunning = true;
    m_hThread.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!m_hThread) m_bRunning = false;
    return m_bRunning;
}

bool CRyxCmdChnl::StartBlockingThread(HWND window, Callback callback, void* user) {
    if (m_bRunning) return false;
    EndBlockingThread(true);
    m_hWnd = window;
    m_callback = callback;
    m_user = user;
    m_dwPeriod = 500;
    return StartThread();
}

bool CRyxCmdChnl::StartBlockingThread(HWND window, const uint32_t* kinds, uint32_t bytes, bool useAvailableChannel) {
    if (m_bRunning) return false;
    EndBlockingThread(true);
    m_hWnd = window;
    for (uint32_t i = 0; kinds != nullptr && i < bytes / 4; ++i) m_kinds.push_back(kinds[i]);
    m_bUseAvailableChannel = useAvailableChannel;
    m_callback = nullptr;
    m_user = nullptr;
    m_dwPeriod = 1000;
    return StartThread();
}

void CRyxCmdChnl::EndBlockingThread(bool wait) {
    CStmTrace trace(L"CRyxCmdChnl::EndBlockingThread");
    trace.Trace(L"Enter CRyxCmdChnl::EndBlockingThread");
    m_bRunning = false;
    if (m_hStop) SetEvent(m_hStop.get());
    if (m_hThread && wait) {
        WaitForSingleObject(m_hThread.get(), INFINITE);
        m_hThread.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_send.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_replyLock);
        m_replies.clear();
    }
    trace.Trace(L"Exit CRyxCmdChnl::EndBlockingThread\n");
}

void CRyxCmdChnl::QueueCommand(const uint8_t* bytes, uint32_t length) {
    CMD_DATA d;
    if (bytes != nullptr) d.command.assign(bytes, bytes + length);
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_send.push_back(std::move(d));
}

bool CRyxCmdChnl::GetReply(CMD_DATA& out) {
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (m_replies.empty()) return false;
    const CMD_DATA& front = m_replies.front();
    out.result = front.result;
    if (!front.command.empty()) out.command = front.command;
    if (!front.reply.empty()) out.reply = front.reply;
    return true;
}

void CRyxCmdChnl::RemoveReply() {
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (!m_replies.empty()) m_replies.pop_front();
}

size_t CRyxCmdChnl::PendingCommands() {
    std::lock_guard<std::mutex> lock(m_sendLock);
    return m_send.size();
}

DWORD WINAPI CRyxCmdChnl::ThreadMain(LPVOID self) {
    static_cast<CRyxCmdChnl*>(self)->RyxBlockingThreadMain();
    return 0;
}

void CRyxCmdChnl::Notify(int32_t result) {
    const WPARAM handle = m_hChannel < 0 ? 0 : static_cast<WPARAM>(m_hChannel);
    if (m_hWnd != nullptr)
        PostMessageW(m_hWnd, WM_STM_CMD_REPLY, handle, static_cast<LPARAM>(result));
    else if (m_callback != nullptr)
        m_callback(m_user, WM_STM_CMD_REPLY, handle, static_cast<LPARAM>(result));
}

void CRyxCmdChnl::Pause(DWORD ms) {
    auto& clock = kv::platform::CurrentClock();
    if (m_hStop) clock.WaitForObject(m_hStop.get(), ms);
    else clock.SleepMs(ms);
}

void CRyxCmdChnl::RyxBlockingThreadMain() {
    CStmTrace trace(L"CRyxCmdChnl::RyxBlockingThreadMain");
    Pause(500);
    for (; m_bRunning; Pause(m_dwPeriod)) {
        if (m_hChannel < 0) {
            if (m_kinds.empty()) {
                trace.Trace(L"Channel selected table NULL\n");
                continue;
            }
            bool opened = false;
            for (uint32_t kind : m_kinds) {
                if (kind == 0) break;
                if (SelectChannel(kind, 3) == 1 && OpenChannel() > 0) {
                    opened = true;
                    break;
                }
            }
            if (!opened) {
                trace.Trace(L"Channel select error\n");
                continue;
            }
            if (OnNetworkChannel()) {
                if (m_bUseAvailableChannel) {
                    trace.Trace(L"Use RyxGetAvailableChannel Mode.\n");
                    m_nPrintServerType = (m_Selected.wMode & 0x8000) ? 1 : CheckPrintServer();
                } else {
                    CheckPrintServer();
                }
                trace.Trace(L"result : Print Server Type = %d\n", m_nPrintServerType);
            }
        }
        CMD_DATA command;
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            if (m_send.empty()) continue;
            command = m_send.front();
        }
        trace.Trace(L"send request is found !!\n");
        if (!m_bRunning) break;
        if (StmTraceEnabled())
            trace.TraceHex(command.command.data(), static_cast<int>(command.command.size()), L"send command data:");
        std::vector<uint8_t> reply;
        const int32_t r = CommonRyxSend(command.command.data(), static_cast<uint32_t>(command.command.size()), reply);
        {
            CMD_DATA answered;
            answered.command = command.command;
            if (r > 0) answered.reply = std::move(reply);
            answered.result = r;
            std::lock_guard<std::mutex> lock(m_replyLock);
            m_replies.push_back(std::move(answered));
        }
        if (!m_bRunning) break;
        Notify(r);
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (!m_send.empty()) m_send.pop_front();
    }
    trace.Trace(L"Exit CRyxCmdChnl::RyxBlockingThreadMain\n");
}

void CRyxCmdChnl::ReturnCleaningError(uint32_t type) {
    const uint8_t t = static_cast<uint8_t>(type);
    CStmTrace trace(L"CRyxCmdChnl::ReturnCleaningError");
    trace.Trace(L"byM1 = %d\n", t);
    if (t > 3) return;
    QueueCommand(BuildForRoad(Road(), m_snmp, CleaningErrorCommand(t)));
}

void CRyxCmdChnl::GetCsicCartridgeInfoIA00() { QueueCommand(BuildForRoad(Road(), m_snmp, CartridgeInfoIA00Command())); }

void CRyxCmdChnl::GetAppletData() { QueueCommand(BuildForRoad(Road(), m_snmp, AppletDataCommand())); }

void CRyxCmdChnl::QueueCsicReplacementReset() {
    const CommandBytes ex = ReplacementResetCommand();
    QueueCommand(Road() == CommandRoad::D4 ? BuildNetWkMibD4(m_snmp, ex) : ex);
}

void CRyxCmdChnl::ResetPrinterRJ(uint32_t flags, uint8_t jobNameType, const uint8_t* table, size_t n) {
    CStmTrace trace(L"CRyxCmdChnl::ResetPrinterRJ");
    trace.Trace(L"JobName table size = %d\n", static_cast<int>(n));
    trace.Trace(L"JobNameType = %d\n", jobNameType);
    const CommandBytes rj = ResetRJCommand(flags, jobNameType, table, n);
    const std::vector<uint8_t> bytes = BuildForRoad(Road(), m_snmp, rj);
    trace.Trace(L"rj command length = %d\n", static_cast<int>(bytes.size()));
    if (StmTraceEnabled()) trace.TraceHex(bytes.data(), static_cast<int>(bytes.size()), L"rj command");
    QueueCommand(bytes);
}

int CRyxCmdChnl::QueueTableCommand(uint32_t type, int32_t index, int32_t modelInkCount) {
    const bool d4 = Road() == CommandRoad::D4;
    auto queue = [&](const CommandBytes& c) { QueueCommand(d4 ? BuildNetWkMibD4(m_snmp, c) : c); };
    switch (type) {
    case 1:
        queue(CommandBytes{'i', 'i', 2, 0, 1, static_cast<uint8_t>(modelInkCount > 1 ? 0 : 1)});
        break;
    case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 11:
        if (index >= 0 && index < static_cast<int32_t>(type)) {
            queue(InkCartridgeInfoCommand(static_cast<uint8_t>(index + 1)));
        } else {
            QueueCommand(nullptr, 0);
        }
        break;
    default:
        QueueCommand(nullptr, 0);
        break;
    }
    return 1;
}
