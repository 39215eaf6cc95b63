// The request base: what every request handler needs to talk to the printer. It frames a
// command for remote mode where needed, refuses remote-mode exchanges while the printer is in
// the error state, exchanges the bytes over a channel opened for the exchange, identifies the
// reply through the command table and reads the printer's status.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPrinterBidi;
class CPrinterQueue;

// Named reply ids of the command table.
enum : uint32_t {
    MC_RE_D4_IA = 0x1020007,
    MC_RE_D4_RS = 0x1020009,
    MC_RE_D4_EX_19 = 0x1020010,
    MC_RE_D4_BZ = 0x1020012,
    MC_RE_D4_LB_01_05 = 0x1020044,
};

// Time-outs of an exchange: replies of machine-control requests, and of NVRAM requests.
constexpr uint32_t kMCReplyTimeoutMs = 4000;
constexpr uint32_t kMCNvramReplyTimeoutMs = 60000;
// Pause between two tries of the status exchange.
constexpr uint32_t kMCStatusRetryPauseMs = 500;

// The header form of "lb" replies (printf form; %s is the request's code).
extern const char kMCLbReplyHeaderFormat[];

class CMachineRequest {
public:
    // Parse function of the status reply: (handler, reply, record).
    using ParseFn = std::function<void(CMachineRequest*, const CMCByte&, QRMPrinterStatusRecord&)>;

    CMachineRequest() = default;
    virtual ~CMachineRequest() = default;
    CMachineRequest(const CMachineRequest&) = delete;
    CMachineRequest& operator=(const CMachineRequest&) = delete;

    // Each handler's dispatcher; the base has no requests of its own (-1006).
    virtual int Request(uint32_t id, const CMCVariant& in, CMCVariant& out);
    // Stores the three and takes the framing commands from the command table (-1006 when one
    // is missing).
    virtual int Initialize(const wchar_t* printer, CPrinterBidi* bidi, CPrinterQueue* queue);
    // One exchange in the framing of its kind (see the kinds in PrtCtrlCmd.h).
    virtual int DoRyxapiRequest(uint32_t kind, const CMCByte& bytes, CMCByte& reply, uint32_t timeoutMs,
                                bool wantReply);

    // Remote-mode send-through without reply.
    int SendThroughtRequest(uint32_t kind, const CMCByte& bytes);
    int RyxapiGetRequest(IPrtCtrlCmdIF* command, CMCByte& reply, uint32_t timeoutMs, bool wantReply);
    int RyxapiSendRequest(IPrtCtrlCmdIF* command, uint32_t timeoutMs, bool wantReply);
    int SendThroughCommand(IPrtCtrlCmdIF* command);
    // The reply definition the bytes match, already cut into its values; null when none.
    std::unique_ptr<CPrtCtrlCmd> FindReplyCommand(const CMCByte& reply, uint32_t& replyId);
    // The reply's param "Result" as text; -1104 when it is missing.
    static int GetReplyResult(CPrtCtrlCmd* reply, std::string& text);
    // Sets param keys[i] to the byte values.data + i x element size.
    static int SetParamBytes(CPrtCtrlCmd* command, const std::vector<std::wstring>& keys, const CMCVariant& values);

    // Reads the status reply (three tries on retryable errors) and hands it to the parser.
    int GetPrinterStatus(QRMPrinterStatusRecord& record, const ParseFn& parse);
    // The parse function that fills the whole record.
    static void GetAllPrinterStatus(CMachineRequest* handler, const CMCByte& reply, QRMPrinterStatusRecord& record);
    // The printer's state code; unchanged when the reply has no state field.
    int GetPrinterState(int32_t& state);
    // D4 reset ("rs"): 0, or -1104 / the result of the reply.
    int SendResetCommand();

    int GetLastConnectionError() const { return m_lastConnectionError; }
    void SetLastConnectionError(int error) { m_lastConnectionError = error; }
    const std::wstring& PrinterName() const { return m_printerName; }
    CPrinterBidi* Bidi() const { return m_pPrinterBidi; }
    CPrinterQueue* Queue() const { return m_pQueue; }
    const CMCByte& RemoteOnBytes() const { return m_remoteOn; }
    const CMCByte& RemoteOffBytes() const { return m_remoteOff; }
    const CMCByte& ResetBytes() const { return m_reset; }

protected:
    // Bytes of a table command; false when the command is missing.
    static bool CommandBytes(uint32_t id, CMCByte& out);
    int Exchange(uint32_t channelKind, uint32_t kind, const CMCByte& bytes, CMCByte& reply, uint32_t timeoutMs,
                 bool readReply, bool sendThrough);

    std::wstring m_printerName;
    CPrinterBidi* m_pPrinterBidi = nullptr;
    CPrinterQueue* m_pQueue = nullptr;
    CMCByte m_remoteOn;
    CMCByte m_remoteOff;
    CMCByte m_reset;
    CMCByte m_oCmdD4st;
    int m_lastConnectionError = 0;
};
