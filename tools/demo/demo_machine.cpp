#include "tools/demo/demo_steps.h"

#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>

class IMachineCtrlIF;

namespace kvdemo {

namespace {

std::string Hex(uint8_t b)
{
    static const char* d = "0123456789ABCDEF";
    return std::string{d[b >> 4], d[b & 15]};
}

// The remote-channel command the automatic nozzle check sends: "NC", length 2, 00, 11.
const uint8_t kNozzleCheckAuto[] = {'N', 'C', 0x02, 0x00, 0x00, 0x11};

}  // namespace

bool ContainsNozzleCheck(const KvEmuCommand& c)
{
    // The request goes as a remote-mode block (send-through): the command sits inside it.
    const size_t stored = c.size < sizeof(c.bytes) ? c.size : sizeof(c.bytes);
    const uint8_t* end = c.bytes + stored;
    return std::search(c.bytes, end, std::begin(kNozzleCheckAuto), std::end(kNozzleCheckAuto)) != end;
}

bool PreparePrinter(const std::string& printer, const Say& say, std::string* error)
{
    if (KvEmuReset(printer.c_str()) != 0) {
        *error = "the emulator cannot make the printer " + printer;
        return false;
    }
    // Six cartridges installed ('i') at 80 per cent, a 24-inch roll (1/360 inch) of 300 units.
    const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
    for (uint32_t slot = 0; slot < 6; ++slot) {
        const KvEmuInk ink{colours[slot], 'i', 80};
        if (KvEmuSetInk(printer.c_str(), slot, &ink) != 0) {
            *error = "the emulator refused the ink of slot " + std::to_string(slot);
            return false;
        }
    }
    if (KvEmuSetPaper(printer.c_str(), 24 * 360, 1, 300) != 0) {
        *error = "the emulator refused the paper";
        return false;
    }
    say("emulated printer \"" + printer + "\" reset: idle, six cartridges at 80 %, 24-inch roll paper");
    return true;
}

std::vector<KvEmuCommand> CommandsSince(const std::string& printer, uint32_t from)
{
    std::vector<KvEmuCommand> out;
    const uint32_t n = KvEmuCommandCount(printer.c_str());
    for (uint32_t i = from; i < n; ++i) {
        auto c = std::make_unique<KvEmuCommand>();
        if (KvEmuGetCommand(printer.c_str(), i, c.get()) == 0) out.push_back(*c);
    }
    return out;
}

std::string DescribeCommand(const KvEmuCommand& c, size_t maxBytes)
{
    const size_t stored = c.size < sizeof(c.bytes) ? c.size : sizeof(c.bytes);
    std::string text;
    size_t i = 0;
    // A leading two-letter command name reads better as text.
    if (stored >= 2 && c.bytes[0] >= 'A' && c.bytes[0] <= 'z' && c.bytes[1] >= 'A' && c.bytes[1] <= 'z') {
        text = std::string(reinterpret_cast<const char*>(c.bytes), 2);
        i = 2;
    }
    for (; i < stored && i < maxBytes; ++i) text += (text.empty() ? "" : " ") + Hex(c.bytes[i]);
    if (stored > maxBytes) text += " ...";
    const char* via = c.via == KVEMU_VIA_SEND ? "send" : c.via == KVEMU_VIA_SEND_THROUGH ? "send-through" : "job";
    const char* kind = c.channelKind == KVEMU_CHANNEL_REMOTE ? "remote" : c.channelKind == KVEMU_CHANNEL_D4 ? "D4" : "?";
    return text + "  (" + std::to_string(c.size) + " bytes, " + kind + " channel, " + via + ")";
}

// ---- Dunmere --------------------------------------------------------------------------------

struct MachineControl::Api {
    IMachineCtrlIF* (*createHandle)(const wchar_t*) = nullptr;
    int (*request)(IMachineCtrlIF*, uint32_t, CMCVariant*, CMCVariant*) = nullptr;
    void (*deleteHandle)(IMachineCtrlIF*) = nullptr;
    void (*deleteBuffer)(CMCVariant*) = nullptr;
    int (*createInstance)(const wchar_t*, IMachineCtrlIF**) = nullptr;
};

namespace {

// A handle of the library, deleted with it.
class Handle {
public:
    Handle(IMachineCtrlIF* h, void (*del)(IMachineCtrlIF*)) : m_h(h), m_del(del) {}
    ~Handle()
    {
        if (m_h) m_del(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    IMachineCtrlIF* get() const { return m_h; }

private:
    IMachineCtrlIF* m_h;
    void (*m_del)(IMachineCtrlIF*);
};

}  // namespace

MachineControl::MachineControl() = default;

MachineControl::~MachineControl() = default;

bool MachineControl::Load(std::string* error)
{
    m_module.reset(LoadLibraryW(L"Dunmere.dll"));
    if (!m_module) {
        *error = "cannot load Dunmere.dll (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    m_api = std::make_unique<Api>();
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(m_module.get(), name)));
        if (!fn) *error = std::string("Dunmere.dll does not export ") + name;
        return fn != nullptr;
    };
    return bind(m_api->createHandle, "MC_CreateHandle") && bind(m_api->request, "MC_Request") &&
           bind(m_api->deleteHandle, "MC_DeleteHandle") && bind(m_api->deleteBuffer, "MC_DeleteBuffer") &&
           bind(m_api->createInstance, "MC_CreateInstance");
}

bool MachineControl::RunMaintenance(const std::wstring& queue, const std::string& printer, MaintenanceResult& result,
                                    const Say& say, std::string* error)
{
    Handle handle(m_api->createHandle(queue.c_str()), m_api->deleteHandle);
    if (!handle.get()) {
        *error = "MC_CreateHandle gave no handle for the queue";
        return false;
    }
    say("MC_CreateHandle(\"" + Narrow(queue) + "\"): machine-control handle made");
    result.firstCommand = KvEmuCommandCount(printer.c_str());

    CMCVariant in, out;
    result.nozzleResult = m_api->request(handle.get(), MC_REQ_OP_NOZZLECHECKAUTO, &in, &out);
    m_api->deleteBuffer(&out);
    if (result.nozzleResult != MCERROR_NO_ERROR) {
        *error = "the nozzle check (MC_REQ_OP_NOZZLECHECKAUTO) failed with " + std::to_string(result.nozzleResult);
        return false;
    }
    const uint32_t afterNozzle = KvEmuCommandCount(printer.c_str());
    say("MC_Request(MC_REQ_OP_NOZZLECHECKAUTO) = 0; the printer received:");
    for (const KvEmuCommand& c : CommandsSince(printer, result.firstCommand)) {
        say("    " + DescribeCommand(c, 40) + (ContainsNozzleCheck(c) ? "  <- nozzle check NC 02 00 00 11" : ""));
        if (ContainsNozzleCheck(c)) result.sawNozzleCheck = true;
    }
    if (!result.sawNozzleCheck) {
        *error = "the printer did not receive the nozzle-check command NC 02 00 00 11";
        return false;
    }

    result.statusResult = m_api->request(handle.get(), MC_REQ_ST_STATUS, &in, &out);
    if (result.statusResult != MCERROR_NO_ERROR) {
        m_api->deleteBuffer(&out);
        *error = "the status request (MC_REQ_ST_STATUS) failed with " + std::to_string(result.statusResult);
        return false;
    }
    const bool record = out.GetTag() == MCTag_MC_PrtStatus && out.GetData() != nullptr &&
                        out.GetDataSize() >= sizeof(QRMPrinterStatusRecord);
    if (record) std::memcpy(&result.status, out.GetData(), sizeof(result.status));
    m_api->deleteBuffer(&out);
    if (!record) {
        *error = "the status request gave no status record (tag " + std::to_string(out.GetTag()) + ")";
        return false;
    }
    say("MC_Request(MC_REQ_ST_STATUS) = 0; the printer received:");
    for (const KvEmuCommand& c : CommandsSince(printer, afterNozzle)) say("    " + DescribeCommand(c));
    result.received = CommandsSince(printer, result.firstCommand);
    say("decoded status: " + DescribeStatus(result.status));
    return true;
}

bool MachineControl::SpoolFile(const std::wstring& queue, const std::wstring& path, const std::wstring& document,
                               const Say& say, std::string* error)
{
    Handle handle(m_api->createHandle(queue.c_str()), m_api->deleteHandle);
    if (!handle.get()) {
        *error = "MC_CreateHandle gave no handle for the queue";
        return false;
    }
    MC_JobFileInfo info{};
    if (path.size() >= 512 || document.size() >= 64) {
        *error = "job file path or document name too long for the job-file record";
        return false;
    }
    for (size_t i = 0; i < path.size(); ++i) info.wstrFilePath[i] = static_cast<char16_t>(path[i]);
    for (size_t i = 0; i < document.size(); ++i) info.wstrDocName[i] = static_cast<char16_t>(document[i]);
    CMCVariant in, out;
    in.SetData(MCTag_MC_JobFileInfo, sizeof(info), 1, &info, 0);
    const int rc = m_api->request(handle.get(), MC_REQ_JB_FILE, &in, &out);
    m_api->deleteBuffer(&out);
    if (rc != MCERROR_NO_ERROR) {
        *error = "the file job (MC_REQ_JB_FILE) failed with " + std::to_string(rc);
        return false;
    }
    say("MC_Request(MC_REQ_JB_FILE, \"" + Narrow(path) + "\") = 0: a raw job \"" + Narrow(document) +
        "\" of the queue (machine control's spool object: StartDocPrinter, WritePrinter, EndDocPrinter)");
    return true;
}

// ---- Status ---------------------------------------------------------------------------------

std::string StateName(int32_t state)
{
    switch (state) {
    case MCPrtStt_Error: return "error";
    case MCPrtStt_SelfPrinting: return "self printing";
    case MCPrtStt_Printing: return "printing";
    case MCPrtStt_Idle: return "idle";
    case MCPrtStt_Canceling: return "cancelling";
    case MCPrtStt_Cleaning: return "cleaning";
    case MCPrtStt_InkDrying: return "ink drying";
    case MCPrtStt_PowerSave: return "power save";
    default: return "unknown (" + std::to_string(state) + ")";
    }
}

std::string DescribeStatus(const QRMPrinterStatusRecord& s)
{
    std::string text = "state " + (s.stStateValid ? StateName(s.eState) : std::string("not reported"));
    text += s.errorValid ? ", error " + std::to_string(s.errorCode) : ", no error";
    text += ", " + std::to_string(s.warningCount) + " warnings";
    text += ", ink";
    static const char letters[] = "?iwrng";
    for (const QRMInkSlot& slot : s.ink) {
        const char letter = slot.state >= 1 && slot.state <= 5 ? letters[slot.state] : '?';
        text += " " + Hex(slot.colorCode) + ":" + letter;
    }
    text += ", paper width " + std::to_string(s.paperWidth) + " kind " + std::to_string(s.paperKind);
    text += ", serial " + std::string(reinterpret_cast<const char*>(s.serial), sizeof(s.serial));
    return text;
}

}  // namespace kvdemo
