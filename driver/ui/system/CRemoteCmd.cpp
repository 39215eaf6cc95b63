/*
 * Sets and reads one printer timer over two separate routes. SetTimerValue leaves a command in
 * m_command, and SendByPrintJob splits it into rows and spools them as one raw document; while
 * m_commandLength is 0 nothing is sent. SendByStm needs neither of them: it loads the status
 * module, builds its own query in m_query and turns the reply into minutes.
 */
#include "driver/ui/system/CRemoteCmd.h"

#include "platform/handles.h"
#include "platform/spooler.h"

namespace kv::driversystem {

namespace {

using SendReceiveFn = int(WINAPI*)(const wchar_t*, const BYTE*, DWORD, BYTE**, DWORD*);
using ReplyFreeFn = void(WINAPI*)(BYTE*);
using CheckChannelFn = int(WINAPI*)(const wchar_t*);

// One whole write of a row; the spooler may take it in parts.
bool WriteAll(platform::Spooler& spooler, HANDLE printer, const std::vector<std::uint8_t>& row) {
    DWORD done = 0;
    while (done < row.size()) {
        DWORD written = 0;
        // A call that succeeds but takes 0 bytes counts as a failure, otherwise the loop would
        // never end. With a row of 10 bytes of which 6 are taken, the next call offers the 4 bytes
        // from offset 6.
        if (!spooler.WritePrinter(printer, const_cast<std::uint8_t*>(row.data()) + done,
                                  static_cast<DWORD>(row.size() - done), &written) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

int CRemoteCmd::SetTimerValue(unsigned value) {
    return BuildTimerSetCommand(m_kind, value, m_command, &m_commandLength) ? 1 : 0;
}

int CRemoteCmd::SendByPrintJob(HANDLE printer) {
    if (printer == nullptr || m_commandLength == 0) return 0;
    platform::Spooler& spooler = platform::CurrentSpooler();
    wchar_t document[] = L"NORDA PrinterSetting";
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W info{document, nullptr, datatype};
    if (spooler.StartDocPrinter(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) return 0;
    // The document is open from here on, so a failure is kept in ok instead of returning: both end
    // calls below must still run.
    bool ok = spooler.StartPagePrinter(printer) != FALSE;
    // A failed write ends the job at once: the rest would reach the printer without its start.
    for (const auto& row : BuildSettingJobRows(m_command, m_commandLength)) {
        if (!ok) break;
        ok = WriteAll(spooler, printer, row);
    }
    const bool pageEnded = spooler.EndPagePrinter(printer) != FALSE;
    const bool docEnded = spooler.EndDocPrinter(printer) != FALSE;
    return ok && pageEnded && docEnded ? 1 : 0;
}

int CRemoteCmd::SendByStm(const wchar_t* printerName, const wchar_t* statusModulePath, int* value) {
    if (printerName == nullptr || statusModulePath == nullptr || value == nullptr) return 0;
    *value = 0;
    // The function pointers below are valid just while this object keeps the module loaded, so the
    // reply is parsed and released before the return.
    platform::UniqueModule module(LoadLibraryW(statusModulePath));
    if (!module) return 0;
    auto sendD4 = reinterpret_cast<SendReceiveFn>(GetProcAddress(module.get(), "PrSendReceiveD4Command"));
    auto freeD4 = reinterpret_cast<ReplyFreeFn>(GetProcAddress(module.get(), "PrD4ReplyFree"));
    auto sendRemote = reinterpret_cast<SendReceiveFn>(GetProcAddress(module.get(), "PrSendReceiveRemoteCommand"));
    auto freeRemote = reinterpret_cast<ReplyFreeFn>(GetProcAddress(module.get(), "PrRemoteReplyFree"));
    auto checkChannel = reinterpret_cast<CheckChannelFn>(GetProcAddress(module.get(), "PrCheckCurrentChannel"));
    // The D4 pair is required even if the remote channel is chosen later; the three remote exports
    // are optional.
    if (sendD4 == nullptr || freeD4 == nullptr) return 0;
    TimerChannel channel = TimerChannel::kPacket;
    if (sendRemote != nullptr && freeRemote != nullptr && checkChannel != nullptr) {
        // -1 gives up, 0 stays with the packet channel, and another value selects the remote one.
        const int current = checkChannel(printerName);
        if (current == -1) return 0;
        if (current != 0) channel = TimerChannel::kRemote;
    }
    std::size_t length = 0;
    if (!BuildTimerQueryCommand(m_kind, channel, m_query, &length)) return 0;
    const SendReceiveFn send = channel == TimerChannel::kRemote ? sendRemote : sendD4;
    // A reply goes back to the free function that belongs to the export that produced it.
    const ReplyFreeFn release = channel == TimerChannel::kRemote ? freeRemote : freeD4;
    BYTE* reply = nullptr;
    DWORD replySize = 0;
    int minutes = 0;
    // The send functions report success as 0. The reply is released below even when the send or
    // the parsing failed.
    const bool ok = send(printerName, m_query, static_cast<DWORD>(length), &reply, &replySize) == 0 &&
                    reply != nullptr && ParseTimerReply(m_kind, channel, reply, replySize, &minutes);
    if (reply != nullptr) release(reply);
    if (!ok) return 0;
    *value = minutes;
    return 1;
}

}  // namespace kv::driversystem
