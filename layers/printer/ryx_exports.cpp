// The thirteen functions of the bidirectional library, served by the emulated printers.
// Channels belong to the process that opened them; the printer behind them is shared.
#include "layers/printer/emu_memory.h"
#include "layers/printer/emu_printer.h"
#include "layers/printer/emu_requests.h"
#include "layers/printer/emu_snmp.h"
#include "layers/printer/emu_state.h"
#include "layers/printer/kv470emu_control.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
struct Channel {
    std::string printer;
    uint32_t kind = 0;
    bool hasReply = false;
    kv470emu::Bytes reply;
};

std::mutex g_lock;
std::map<uint32_t, Channel> g_channels;
uint32_t g_nextHandle = 1;

bool Lookup(uint32_t handle, Channel& out)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = g_channels.find(handle);
    if (found == g_channels.end()) return false;
    out = found->second;
    return true;
}

void Store(uint32_t handle, const Channel& channel)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = g_channels.find(handle);
    if (found != g_channels.end()) found->second = channel;
}

// A fault that makes the call answer a library result, or a printer off its cable; true when
// one applies.
bool ResultFault(kv470emu::PrinterAccess& p, uint32_t function, uint32_t kind, int32_t& result)
{
    if (p->unplugged != 0 && function != KVEMU_FN_CLOSE) {
        result = KVEMU_RYX_NOT_CONNECTED;
        return true;
    }
    kv470emu::Fault fault{};
    if (p.TakeFault(KVEMU_FAULT_DISCONNECTED, kind, fault)) {
        result = KVEMU_RYX_NOT_CONNECTED;
        return true;
    }
    if (p.TakeFault(KVEMU_FAULT_RESULT, kind, fault, function)) {
        result = fault.value;
        return true;
    }
    return false;
}

// A chosen entry point raises a processor fault (a write through a null pointer), after the
// printer's state was let go.
void CrashIfChosen(const std::string& printer, uint32_t function, uint32_t kind)
{
    bool crash = false;
    int32_t address = 0;
    {
        kv470emu::PrinterAccess p(printer.c_str());
        kv470emu::Fault fault{};
        if (p.Ok() && p.TakeFault(KVEMU_FAULT_CRASH, kind, fault, function)) {
            crash = true;
            address = fault.value;
        }
    }
    if (crash) {
        volatile int* target = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
        *target = 1;
    }
}

// The event that ends a held receive of the channel (made on first use, kept for the process).
HANDLE CancelEvent(uint32_t handle)
{
    static std::map<uint32_t, HANDLE> events;
    std::lock_guard<std::mutex> lock(g_lock);
    HANDLE& event = events[handle];
    if (event == nullptr) event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// A receive that a KVEMU_FAULT_HELD fault holds: it waits (without the printer's lock) until the
// channel's receive is cancelled or the channel closed; true when it was held.
bool HoldReceive(uint32_t handle, const Channel& channel, uint32_t function = 0)
{
    {
        kv470emu::PrinterAccess p(channel.printer.c_str());
        kv470emu::Fault fault{};
        if (!p.Ok() || !p.TakeFault(KVEMU_FAULT_HELD, channel.kind, fault, function)) return false;
        ResetEvent(CancelEvent(handle));
        ++p->heldReceives;
    }
    // Bounded for safety only: a test cancels long before.
    WaitForSingleObject(CancelEvent(handle), 60000);
    kv470emu::PrinterAccess p(channel.printer.c_str());
    if (p.Ok() && p->heldReceives > 0) --p->heldReceives;
    return true;
}

int32_t DoSend(uint32_t handle, const void* data, uint32_t length, uint32_t via)
{
    Channel channel;
    if (!Lookup(handle, channel)) return KVEMU_RYX_BAD_HANDLE;
    if (data == nullptr && length > 0) return KVEMU_RYX_BAD_HANDLE;
    CrashIfChosen(channel.printer, via == KVEMU_VIA_SEND ? KVEMU_FN_SEND : KVEMU_FN_SEND_THROUGH, channel.kind);
    kv470emu::PrinterAccess p(channel.printer.c_str());
    if (!p.Ok()) return KVEMU_RYX_NOT_CONNECTED;
    int32_t result = 0;
    if (ResultFault(p, via == KVEMU_VIA_SEND ? KVEMU_FN_SEND : KVEMU_FN_SEND_THROUGH, channel.kind, result)) {
        return result;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    p.LogCommand(channel.kind, via, bytes, length);
    // A network interface that speaks SNMP unwraps the command and answers in a GetResponse;
    // one that does not take the command bytes as a local channel does.
    const bool snmp = channel.kind == KVEMU_CHANNEL_NETWORK && p->network != KVEMU_NETWORK_NO_D4;
    const uint32_t kind = channel.kind == KVEMU_CHANNEL_NETWORK ? KVEMU_CHANNEL_D4 : channel.kind;
    kv470emu::SnmpRequest request;
    kv470emu::Reply reply;
    if (snmp) {
        const bool legacy = p->network == KVEMU_NETWORK_LEGACY;
        if (!kv470emu::UnwrapSnmp(bytes, length, request)) {
            // Not a request the interface knows: nothing comes back.
        } else if ((request.form == kv470emu::SnmpForm::Legacy) != legacy) {
            reply.present = true;  // the other form's object: noSuchName
            if (p->snmpErrorStatus == 0) p->snmpErrorStatus = 2;
        } else {
            if (request.command.size() >= 2 && request.command[0] == 's' && request.command[1] == 't') {
                if (kv470emu::MachineMemory* memory = kv470emu::OpenMemory(channel.printer.c_str()))
                    kv470emu::TickDocuments(*memory, *p);
            }
            if (!kv470emu::AnswerRequests(channel.printer.c_str(), *p, kind, request.command.data(), request.command.size(),
                                          reply))
                reply = kv470emu::Answer(*p, kind, request.command.data(), request.command.size());
        }
    } else {
        if (kind == KVEMU_CHANNEL_D4 && length >= 2 && bytes[0] == 's' && bytes[1] == 't') {
            if (kv470emu::MachineMemory* memory = kv470emu::OpenMemory(channel.printer.c_str()))
                kv470emu::TickDocuments(*memory, *p);
        }
        if (!kv470emu::AnswerRequests(channel.printer.c_str(), *p, kind, bytes, length, reply))
            reply = kv470emu::Answer(*p, kind, bytes, length);
    }
    kv470emu::Fault fault{};
    channel.hasReply = reply.present;
    channel.reply = reply.bytes;
    if (reply.present) {
        if (p.TakeFault(KVEMU_FAULT_NO_REPLY, channel.kind, fault)) {
            channel.hasReply = false;
            channel.reply.clear();
        } else if (p.TakeFault(KVEMU_FAULT_BUSY, channel.kind, fault)) {
            channel.reply = reply.busy;
        } else if (p.TakeFault(KVEMU_FAULT_NA, channel.kind, fault)) {
            channel.reply = reply.na;
        } else if (p.TakeFault(KVEMU_FAULT_GARBLED, channel.kind, fault)) {
            for (size_t i = 0; i < channel.reply.size(); i += 3) channel.reply[i] ^= 0x5A;
        } else if (p.TakeFault(KVEMU_FAULT_TRUNCATED, channel.kind, fault)) {
            const size_t keep = fault.value < 0 ? 0 : static_cast<size_t>(fault.value);
            if (keep < channel.reply.size()) channel.reply.resize(keep);
        }
    }
    if (snmp && channel.hasReply) {
        static const kv470emu::SnmpShape kShapes[] = {kv470emu::SnmpShape::Normal, kv470emu::SnmpShape::TwoBindings,
                                                      kv470emu::SnmpShape::ShortValue, kv470emu::SnmpShape::BrokenLength,
                                                      kv470emu::SnmpShape::Deep};
        const kv470emu::SnmpShape shape = kShapes[p->snmpFault <= KVEMU_SNMP_DEEP ? p->snmpFault : 0];
        channel.reply = kv470emu::WrapSnmp(request, p->snmpErrorStatus, channel.reply, shape);
        p->snmpErrorStatus = 0;
        p->snmpFault = KVEMU_SNMP_NONE;
    }
    Store(handle, channel);
    if (p.TakeFault(KVEMU_FAULT_SHORT_SEND, channel.kind, fault)) {
        return fault.value < static_cast<int32_t>(length) ? fault.value : static_cast<int32_t>(length);
    }
    return static_cast<int32_t>(length);
}
}  // namespace

extern "C" {

int32_t WINAPI RyxInitialize() { return 0; }
int32_t WINAPI RyxRelease() { return 0; }

int32_t WINAPI RyxGetDeviceID(uint32_t, void* printer, void* buffer, void* size)
{
    // The printer's one IEEE 1284 id, as its "di" reply carries it (the texts of its memory);
    // a network interface that speaks the D4 form says so in its command sets.
    uint32_t* capacity = static_cast<uint32_t*>(size);
    if (capacity == nullptr) return KVEMU_RYX_BUFFERSIZE;
    std::string id = "MFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:KV470;";
    if (printer != nullptr) {
        kv470emu::PrinterAccess p(static_cast<const char*>(printer));
        if (p.Ok()) {
            int32_t result = 0;
            if (ResultFault(p, KVEMU_FN_GET_DEVICE_ID, 0, result)) return result;
            const bool d4 = p->network != KVEMU_USB && p->network != KVEMU_NETWORK_NO_D4;
            if (const kv470emu::MachineMemory* m = kv470emu::OpenMemory(static_cast<const char*>(printer))) {
                static const char* const keys[6] = {"MFG", "CMD", "MDL", "CLS", "DES", "RID"};
                id.clear();
                for (int i = 0; i < 6; ++i) {
                    id += std::string(keys[i]) + ":" + m->deviceId[i];
                    if (i == 1 && d4) id += ",D4";
                    id += ";";
                }
                if (m->deviceFid[0] != 0) id += std::string("FID:") + m->deviceFid + ";";
            } else if (d4) {
                id = "MFG:QNTRA;CMD:QTL,REMOTE1,D4;MDL:KV470;CLS:PRINTER;DES:KV470;";
            }
        }
    }
    const uint32_t bytes = static_cast<uint32_t>(id.size() + 1);
    if (buffer == nullptr || *capacity < bytes) {
        *capacity = bytes;
        return KVEMU_RYX_BUFFERSIZE;
    }
    std::memcpy(buffer, id.c_str(), bytes);
    *capacity = bytes;
    return static_cast<int32_t>(bytes);
}

int32_t WINAPI RyxGetAvailableChannel(uint32_t selector, void* printer, void* buffer, uint32_t* size)
{
    // Kind, then mode (low 16 bits: 0x0003 command, 0x0004 status) and card information.
    static const uint32_t kEntries[6] = {KVEMU_CHANNEL_D4, 0x0007, KVEMU_CHANNEL_REMOTE, 0x0003,
                                         KVEMU_CHANNEL_PRINTER_INFO, 0x0004};
    if (size == nullptr) return KVEMU_RYX_BUFFERSIZE;
    uint8_t network = KVEMU_USB;
    if (printer != nullptr) {
        kv470emu::PrinterAccess p(static_cast<const char*>(printer));
        int32_t result = 0;
        if (p.Ok() && ResultFault(p, KVEMU_FN_AVAILABLE, 0, result)) return result;
        if (p.Ok()) network = p->network;
    }
    // A network printer: its interface's one channel.
    const uint32_t networkEntry[2] = {KVEMU_CHANNEL_NETWORK,
                                      network == KVEMU_NETWORK_D4_LISTED ? 0x8007u : 0x0007u};
    const void* entries = network == KVEMU_USB ? static_cast<const void*>(kEntries) : networkEntry;
    const uint32_t bytes = network == KVEMU_USB ? sizeof(kEntries) : sizeof(networkEntry);
    if (buffer == nullptr || *size < bytes) {
        *size = bytes;
        return KVEMU_RYX_BUFFERSIZE;
    }
    std::memcpy(buffer, entries, bytes);
    *size = bytes;
    (void)selector;
    return network == KVEMU_USB ? 3 : 1;
}

int32_t WINAPI RyxOpenChannel(uint32_t selector, const char* printer, uint32_t kind)
{
    if (printer == nullptr || printer[0] == '\0') return KVEMU_RYX_NOT_CONNECTED;
    kv470emu::PrinterAccess p(printer);
    if (!p.Ok()) return KVEMU_RYX_NOT_CONNECTED;
    const bool network = p->network != KVEMU_USB;
    if (network ? kind != KVEMU_CHANNEL_NETWORK
                : (kind != KVEMU_CHANNEL_D4 && kind != KVEMU_CHANNEL_REMOTE && kind != KVEMU_CHANNEL_PRINTER_INFO))
        return -5;
    int32_t result = 0;
    if (ResultFault(p, KVEMU_FN_OPEN, kind, result)) return result;
    ++p->openChannels;
    std::lock_guard<std::mutex> lock(g_lock);
    const uint32_t handle = g_nextHandle++;
    Channel channel;
    channel.printer = printer;
    channel.kind = kind;
    g_channels[handle] = channel;
    (void)selector;
    return static_cast<int32_t>(handle);
}

int32_t WINAPI RyxCloseChannel(uint32_t handle)
{
    Channel channel;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        const auto found = g_channels.find(handle);
        if (found == g_channels.end()) return KVEMU_RYX_BAD_HANDLE;
        channel = found->second;
        g_channels.erase(found);
    }
    SetEvent(CancelEvent(handle));
    kv470emu::PrinterAccess p(channel.printer.c_str());
    if (p.Ok()) {
        if (p->openChannels > 0) --p->openChannels;
        int32_t result = 0;
        if (ResultFault(p, KVEMU_FN_CLOSE, channel.kind, result)) return result;
    }
    return 0;
}

int32_t WINAPI RyxSetOption(uint32_t, uint32_t, void*) { return 0; }
int32_t WINAPI RyxGetOption(uint32_t, uint32_t, void*, void*) { return 0; }
int32_t WINAPI RyxReceiveCancel(uint32_t handle)
{
    Channel channel;
    if (!Lookup(handle, channel)) return KVEMU_RYX_BAD_HANDLE;
    {
        kv470emu::PrinterAccess p(channel.printer.c_str());
        if (p.Ok()) ++p->receiveCancels;
    }
    SetEvent(CancelEvent(handle));
    channel.hasReply = false;
    channel.reply.clear();
    Store(handle, channel);
    return 0;
}
// The printer's status reply in two calls (size, then bytes): the binary "@BDC ST2" reply on the
// status channels (machine control's form, or the driver's as KvEmuSetStatusChannelForm chose),
// the ASCII "@BDC ST" one on the printer-information channel. 0: no status;
// KVEMU_RYX_BUSY while busy.
int32_t WINAPI RyxGetStatus(uint32_t handle, void* buffer, uint32_t* size)
{
    Channel channel;
    if (!Lookup(handle, channel)) return KVEMU_RYX_BAD_HANDLE;
    if (size == nullptr) return KVEMU_RYX_BUFFERSIZE;
    CrashIfChosen(channel.printer, KVEMU_FN_GET_STATUS, channel.kind);
    if (HoldReceive(handle, channel, KVEMU_FN_GET_STATUS)) return KVEMU_RYX_NO_DATA;
    kv470emu::PrinterAccess p(channel.printer.c_str());
    if (!p.Ok()) return KVEMU_RYX_NOT_CONNECTED;
    ++p->statusReads;
    int32_t result = 0;
    if (ResultFault(p, KVEMU_FN_GET_STATUS, channel.kind, result)) return result;
    kv470emu::Fault fault{};
    if (p.TakeFault(KVEMU_FAULT_NO_REPLY, channel.kind, fault)) {
        *size = 0;
        return 0;
    }
    if (p.TakeFault(KVEMU_FAULT_BUSY, channel.kind, fault)) return KVEMU_RYX_BUSY;
    kv470emu::Bytes reply = channel.kind == KVEMU_CHANNEL_PRINTER_INFO ? kv470emu::AsciiStatusReply(*p)
                                                                       : kv470emu::StatusReply(*p, p->statusChannelForm == 3);
    if (p.TakeFault(KVEMU_FAULT_TRUNCATED, channel.kind, fault) && fault.value >= 0 &&
        static_cast<size_t>(fault.value) < reply.size())
        reply.resize(static_cast<size_t>(fault.value));
    if (buffer == nullptr || *size < reply.size()) {
        *size = static_cast<uint32_t>(reply.size());
        return KVEMU_RYX_BUFFERSIZE;
    }
    std::memcpy(buffer, reply.data(), reply.size());
    *size = static_cast<uint32_t>(reply.size());
    return static_cast<int32_t>(reply.size());
}

int32_t WINAPI RyxSend(uint32_t handle, const void* data, uint32_t length)
{
    return DoSend(handle, data, length, KVEMU_VIA_SEND);
}

int32_t WINAPI RyxSendThrough(uint32_t handle, const void* data, uint32_t length)
{
    return DoSend(handle, data, length, KVEMU_VIA_SEND_THROUGH);
}

int32_t WINAPI RyxReceive(uint32_t handle, void* buffer, uint32_t* size, uint32_t timeoutMs)
{
    Channel channel;
    if (!Lookup(handle, channel)) return KVEMU_RYX_BAD_HANDLE;
    if (size == nullptr) return KVEMU_RYX_BUFFERSIZE;
    if (HoldReceive(handle, channel)) return KVEMU_RYX_NO_DATA;
    kv470emu::PrinterAccess p(channel.printer.c_str());
    if (!p.Ok()) return KVEMU_RYX_NOT_CONNECTED;
    int32_t result = 0;
    if (ResultFault(p, KVEMU_FN_RECEIVE, channel.kind, result)) return result;
    kv470emu::Fault fault{};
    if (buffer == nullptr && p.TakeFault(KVEMU_FAULT_TIMEOUT, channel.kind, fault)) {
        return KVEMU_RYX_TIMEOUT;  // the time-out is reported at once, never waited out
    }
    const uint32_t waiting = channel.hasReply ? static_cast<uint32_t>(channel.reply.size()) : 0;
    if (buffer == nullptr) {
        *size = waiting;
        return waiting > 0 ? KVEMU_RYX_BUFFERSIZE : 0;
    }
    const uint32_t n = *size < waiting ? *size : waiting;
    if (n > 0) std::memcpy(buffer, channel.reply.data(), n);
    *size = n;
    channel.hasReply = false;
    channel.reply.clear();
    Store(handle, channel);
    (void)timeoutMs;
    return static_cast<int32_t>(n);
}

}  // extern "C"

// The library also serves as the driver files of the test printer queues; the spooler calls
// these event entries of a queue's configuration module.
extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR, INT, DWORD, LPARAM) { return TRUE; }
extern "C" BOOL WINAPI DrvDriverEvent(DWORD, DWORD, LPBYTE, LPARAM) { return TRUE; }
