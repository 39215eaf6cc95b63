// The control interface of the emulated printers (see kv470emu_control.h).
#include "layers/printer/emu_printer.h"
#include "layers/printer/emu_jobs.h"
#include "layers/printer/emu_memory.h"
#include "layers/printer/emu_requests.h"
#include "layers/printer/emu_state.h"
#include "layers/printer/kv470emu_control.h"

#include <cstdio>
#include <cstring>
#include <memory>

using kv470emu::PrinterAccess;

extern "C" {

// Restores the printer state alone; the machine's memory has its own call, KvEmuResetMemory.
// Unlike KvEmuMovePrinter, this carries no counters over SetDefaults.
int KvEmuReset(const char* printer)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    kv470emu::SetDefaults(*p);
    return 0;
}

int KvEmuResetMemory(const char* printer)
{
    return kv470emu::ResetMemory(printer) ? 0 : -1;
}

// Carries state and memory from one printer name to the other and puts the source back to
// defaults. The source is reset before the target is opened, so a failure on the target side
// returns -1 with the source already at its defaults.
int KvEmuMovePrinter(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr) return -1;
    if (std::strcmp(from, to) == 0) return 0;
    // Taken apart, then written: the two printers' mutexes are never held together.
    auto state = std::make_unique<kv470emu::PrinterState>();
    auto memory = std::make_unique<kv470emu::MachineMemory>();
    {
        // p ends with this block, before q is made; that scope is what keeps the two locks apart.
        PrinterAccess p(from);
        kv470emu::MachineMemory* m = p.Ok() ? kv470emu::OpenMemory(from) : nullptr;
        if (m == nullptr) return -1;
        *state = *p;
        *memory = *m;
        // openChannels and heldReceives describe the callers now using this name, not the machine
        // being moved. They are put back after SetDefaults here, and the target likewise keeps its
        // own, so channels closed later still match their counts.
        const uint32_t channels = p->openChannels, held = p->heldReceives;
        kv470emu::SetDefaults(*p);
        p->openChannels = channels;
        p->heldReceives = held;
        kv470emu::ResetMemory(from);
    }
    PrinterAccess q(to);
    kv470emu::MachineMemory* m = q.Ok() ? kv470emu::OpenMemory(to) : nullptr;
    if (m == nullptr) return -1;
    // Saved before the whole state is overwritten by the source's copy, which carries the source's
    // counts.
    const uint32_t channels = q->openChannels, held = q->heldReceives;
    *q = *state;
    q->openChannels = channels;
    q->heldReceives = held;
    *m = *memory;
    return 0;
}

int KvEmuSetState(const char* printer, uint32_t state)
{
    PrinterAccess p(printer);
    // KVEMU_CLEANING is the highest state accepted; a larger value is refused and the old state
    // stays.
    if (!p.Ok() || state > KVEMU_CLEANING) return -1;
    p->state = state;
    return 0;
}

int KvEmuSetError(const char* printer, uint8_t errorByte)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->errorByte = errorByte;
    return 0;
}

// A count of 0 clears the warnings and may come with a null pointer. Bytes past the new count keep
// their old content: after five warnings, setting two leaves three stale bytes, and only
// warningCount tells which are valid.
int KvEmuSetWarnings(const char* printer, const uint8_t* warningBytes, uint32_t count)
{
    PrinterAccess p(printer);
    if (!p.Ok() || count > 16 || (count > 0 && warningBytes == nullptr)) return -1;
    p->warningCount = static_cast<uint8_t>(count);
    if (count > 0) std::memcpy(p->warnings, warningBytes, count);
    return 0;
}

int KvEmuSetInk(const char* printer, uint32_t slot, const KvEmuInk* ink)
{
    PrinterAccess p(printer);
    // Slots count from 0 to 5 here, whereas KvEmuSetChip counts them from 1 to 6.
    if (!p.Ok() || slot >= 6 || ink == nullptr) return -1;
    p->ink[slot] = *ink;
    return 0;
}

// Sets the paper in the printer state. KvEmuSetPaperRemain writes a separate array in the
// machine's memory, and neither call updates the other's values.
int KvEmuSetPaper(const char* printer, uint16_t width, uint8_t kind, uint16_t remain)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->paperWidth = width;
    p->paperKind = kind;
    p->paperRemain = remain;
    return 0;
}

int KvEmuSetPaperSource(const char* printer, uint8_t source)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->paperSource = source;
    return 0;
}

int KvEmuSetSerial(const char* printer, const char* serial10)
{
    PrinterAccess p(printer);
    if (!p.Ok() || serial10 == nullptr) return -1;
    // Clearing first pads a short serial with zeros, so nothing of a longer earlier one remains.
    // Text beyond ten characters is cut, and the copy writes no terminator after ten. The serial
    // in memory is left alone; KvEmuSetIdentity sets both.
    std::memset(p->serial, 0, sizeof(p->serial));
    std::memcpy(p->serial, serial10, std::strlen(serial10) < 10 ? std::strlen(serial10) : 10);
    return 0;
}

int KvEmuSetTank(const char* printer, uint8_t value)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->tankLetter = value;
    return 0;
}

int KvEmuSetServiceCode(const char* printer, uint16_t serviceCode)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->serviceCode = serviceCode;
    return 0;
}

int KvEmuSetNonGenuine(const char* printer, uint16_t slotBits)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // The same field is written by KvEmuSetCartridgeFlags as its third-party bits, so the later
    // call wins.
    p->nonGenuineBits = slotBits;
    return 0;
}

int KvEmuSetCartridgeFlags(const char* printer, uint16_t thirdPartyBits, uint16_t refilledBits, uint32_t field)
{
    if (field > 2) return -1;
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->nonGenuineBits = thirdPartyBits;
    p->refilledBits = refilledBits;
    p->logoField = static_cast<uint8_t>(field);
    return 0;
}

// A negative value switches the field off; 0 to 255 switches it on with those bits. Off and zero
// therefore stay distinct: both leave replaceFlags at 0, but rcFieldOff is 1 for the first and 0
// for the second.
int KvEmuSetRcBits(const char* printer, int32_t bits)
{
    if (bits > 0xFF) return -1;
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->rcFieldOff = bits < 0 ? 1 : 0;
    p->replaceFlags = bits < 0 ? 0 : static_cast<uint8_t>(bits);
    return 0;
}

int KvEmuSetJobAlertFields(const char* printer, int32_t body, int32_t paperPath, int32_t inkSet)
{
    // All three values are checked before one is stored, so a refused call changes nothing.
    for (int32_t v : {body, paperPath, inkSet})
        if (v < -2 || v > 0xFF) return -1;
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // For each field -1 keeps it, -2 marks it unset and 0 to 255 stores it and marks it set. With
    // jobFieldsSet at 0x6, the values 5, -1 and -2 give 0x7, 0x7 and then 0x3. An unset field
    // keeps its old byte, so the bit decides whether it counts.
    auto set = [&p](int32_t value, uint8_t bit, uint8_t& field) {
        if (value == -1) return;
        if (value == -2) {
            p->jobFieldsSet = static_cast<uint8_t>(p->jobFieldsSet & ~bit);
            return;
        }
        field = static_cast<uint8_t>(value);
        p->jobFieldsSet = static_cast<uint8_t>(p->jobFieldsSet | bit);
    };
    set(body, 0x1, p->bodyByte);
    set(paperPath, 0x2, p->pathByte);
    set(inkSet, 0x4, p->inkSetByte);
    return 0;
}

int KvEmuSetChip(const char* printer, uint32_t slot, const char* text)
{
    if (slot < 1 || slot > 6 || text == nullptr) return -1;
    // WithMemory reports only whether the memory was opened, so the lambda needs this flag to tell
    // that the text was taken. Text that doesn't fit with its terminator is refused, not cut.
    bool stored = false;
    const bool opened = kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        if (std::strlen(text) >= sizeof(m.chip[0])) return;
        std::snprintf(m.chip[slot - 1], sizeof(m.chip[0]), "%s", text);
        stored = true;
    });
    return opened && stored ? 0 : -1;
}

int KvEmuSetWorkPolls(const char* printer, uint32_t statusRequests)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->workPolls = statusRequests;
    return 0;
}

int KvEmuBeginJob(const char* printer, const char* documentName) { return KvEmuBeginJobWithId(printer, documentName, 0); }

int KvEmuBeginJobWithId(const char* printer, const char* documentName, uint32_t jobId)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // The cleared buffer supplies the terminator that strncpy omits for a name filling all it may
    // copy. Long names are cut, and a null name leaves an empty one.
    std::memset(p->pendingJob, 0, sizeof(p->pendingJob));
    if (documentName) std::strncpy(p->pendingJob, documentName, sizeof(p->pendingJob) - 1);
    p->pendingJobId = jobId;
    // KvEmuFeedJob passes its bytes on to this reader, so it must start afresh or it would carry
    // on from the previous job's data.
    kv470emu::firmware::ResetReader(p->firmwareReader);
    return 0;
}

int KvEmuSetJobState(const char* printer, uint8_t state)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->jobState = state;
    return 0;
}

// Ends the sequence of KvEmuBeginJob, KvEmuFeedJob and this call. The name and id stored at the
// beginning are still in the state that PrintPendingJob receives, so a job must be begun before it
// is ended.
int KvEmuEndJob(const char* printer)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    kv470emu::PrintPendingJob(*p);
    return 0;
}

// The result is only that of WithMemory; what ReceiveDocument did with the name and pages is not
// reported back.
int KvEmuReceiveDocument(const char* printer, const char* documentName, uint32_t pages)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        kv470emu::ReceiveDocument(m, documentName, pages);
    }) ? 0 : -1;
}

int KvEmuReceivePage(const char* printer, const char* documentName)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) { kv470emu::ReceivePage(m, documentName); })
               ? 0
               : -1;
}

int KvEmuSetPrintWhileSpooling(const char* printer, uint32_t on)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) { m.printWhileSpooling = on ? 1 : 0; })
               ? 0
               : -1;
}

int KvEmuSetDocumentOutcome(const char* printer, int32_t endState, int32_t pictureCount, uint32_t printingPolls)
{
    // Accepts -1 or an end state from 2 to 4. The picture count and the polls are stored as given,
    // without a range check.
    if (endState != -1 && (endState < 2 || endState > 4)) return -1;
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        m.docEndState = endState;
        m.docPictureCount = pictureCount;
        m.docPrintingPolls = printingPolls;
    }) ? 0 : -1;
}

int KvEmuSetJobInfoState(const char* printer, uint32_t index, int32_t state)
{
    if (index >= 10 || state < 0 || state > 4) return -1;
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        // The state is stored one higher, 0 as 1 and 4 as 5, so this call never writes a 0 byte.
        // The entry's docFollowed mark is cleared in the same access, keeping the two in step.
        m.jobInfo[index][5] = static_cast<uint8_t>(state + 1);
        m.docFollowed[index] = 0;
    }) ? 0 : -1;
}

int KvEmuSetDeviceIdFields(const char* printer, const char* fid, const char* rid)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        // A null argument leaves its field as it was. Text too long for the field is cut here,
        // unlike in KvEmuSetChip and KvEmuSetCartridgeCodes, which refuse it.
        if (fid) std::snprintf(m.deviceFid, sizeof m.deviceFid, "%s", fid);
        if (rid) std::snprintf(m.deviceId[5], sizeof m.deviceId[5], "%s", rid);
    }) ? 0 : -1;
}

int KvEmuSetCartridgeCodes(const char* printer, const char* list)
{
    if (list == nullptr) return -1;
    // The operand of sizeof is not evaluated, so no MachineMemory is built just to learn the
    // field's size.
    if (std::strlen(list) >= sizeof(kv470emu::MachineMemory{}.tcodes)) return -1;
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        std::snprintf(m.tcodes, sizeof m.tcodes, "%s", list);
    }) ? 0 : -1;
}

int KvEmuSetTimers(const char* printer, int32_t powerOffMinutes, int32_t sleepSeconds)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        // A negative value leaves its timer unchanged, so one can be set alone. Only the low 16
        // bits are stored: 65535 is the largest value kept whole, and 65536 becomes 0.
        if (powerOffMinutes >= 0) m.powerOffTimer = static_cast<uint16_t>(powerOffMinutes);
        if (sleepSeconds >= 0) m.sleepTimer = static_cast<uint16_t>(sleepSeconds);
    }) ? 0 : -1;
}

int KvEmuGetTimers(const char* printer, int32_t* powerOffMinutes, int32_t* sleepSeconds)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        if (powerOffMinutes) *powerOffMinutes = m.powerOffTimer;
        if (sleepSeconds) *sleepSeconds = m.sleepTimer;
    }) ? 0 : -1;
}

int KvEmuSetPaperRemain(const char* printer, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4)
{
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        // The first two values keep 8 bits and the last two 16, so 300 is stored as 44 in the
        // former and as 300 in the latter.
        m.paperRemain[0] = m1 & 0xFF;
        m.paperRemain[1] = m2 & 0xFF;
        m.paperRemain[2] = m3 & 0xFFFF;
        m.paperRemain[3] = m4 & 0xFFFF;
    }) ? 0 : -1;
}

int KvEmuSetErrorHistory(const char* printer, uint32_t kind, uint32_t page, const char* text)
{
    // Kind 0 is the fatal history, which has only page 0; kind 1 is the normal one, with pages 0
    // to 3. The check also bounds the index into historyNormal.
    if (!text || (kind == 0 && page != 0) || (kind == 1 && page > 3) || kind > 1) return -1;
    if (std::strlen(text) > kv470emu::kHistoryText) return -1;
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        char* out = kind == 0 ? m.historyFatal : m.historyNormal[page];
        // The extra byte is for the terminator, so a text of exactly kHistoryText characters is
        // stored whole.
        std::snprintf(out, kv470emu::kHistoryText + 1, "%s", text);
    }) ? 0 : -1;
}

// Seven bytes are read from time7 whatever they hold, so the caller must supply that many.
int KvEmuSetCutter(const char* printer, const uint8_t* time7)
{
    if (!time7) return -1;
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) { std::memcpy(m.cutter, time7, 7); }) ? 0 : -1;
}

int KvEmuGetNvram(const char* printer, uint8_t* out, uint32_t capacity)
{
    // A buffer below kNvramSize is refused outright, with no partial copy; a larger one is filled
    // only up to that size.
    if (!out || capacity < kv470emu::kNvramSize) return -1;
    return kv470emu::WithMemory(printer, [&](kv470emu::MachineMemory& m) {
        std::memcpy(out, m.nvram, kv470emu::kNvramSize);
    }) ? 0 : -1;
}

int KvEmuSetPrinted(const char* printer, const char* jobName, uint16_t counter)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    std::memset(p->jobName, 0, sizeof(p->jobName));
    if (jobName) std::strncpy(p->jobName, jobName, sizeof(p->jobName) - 1);
    // The name is set here without a job having run, so the id of an earlier job is dropped and
    // can't be paired with it.
    p->jobId = 0;
    p->jobCounter = counter;
    return 0;
}

// The serial is held twice, in the printer state and in the machine's memory, and this writes
// both; the USB id goes to the memory alone. The state is written first and keeps the new serial
// even if the memory step returns -1.
int KvEmuSetIdentity(const char* printer, const char* serial10, const char* usbId18)
{
    if (serial10 == nullptr || usbId18 == nullptr) return -1;
    {
        PrinterAccess p(printer);
        if (!p.Ok()) return -1;
        std::memset(p->serial, 0, sizeof(p->serial));
        std::memcpy(p->serial, serial10, std::strlen(serial10) < 10 ? std::strlen(serial10) : 10);
    }
    // Zero-filled arrays give short texts the same padding as the serial in the state, and longer
    // ones are cut at 10 and 18 bytes.
    uint8_t serial[10] = {}, usb[18] = {};
    std::memcpy(serial, serial10, std::strlen(serial10) < 10 ? std::strlen(serial10) : 10);
    std::memcpy(usb, usbId18, std::strlen(usbId18) < 18 ? std::strlen(usbId18) : 18);
    return kv470emu::SetMemoryIdentity(printer, serial, usb) ? 0 : -1;
}

int KvEmuQueueFault(const char* printer, uint32_t kind, uint32_t count, int32_t value, uint32_t function,
                    uint32_t channelKind)
{
    PrinterAccess p(printer);
    // A full queue refuses the new fault and keeps those already waiting. KvEmuClearFaults makes
    // room by resetting the count; the old entries are simply overwritten later.
    if (!p.Ok() || p->faultCount >= kv470emu::kMaxFaults) return -1;
    p->faults[p->faultCount++] = kv470emu::Fault{kind, count, value, function, channelKind};
    return 0;
}

int KvEmuClearFaults(const char* printer)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->faultCount = 0;
    return 0;
}

// This is the running total of commands logged, which may exceed what the log still holds. It is
// also 0 when the printer can't be opened.
uint32_t KvEmuCommandCount(const char* printer)
{
    PrinterAccess p(printer);
    return p.Ok() ? p->commandCount : 0;
}

int KvEmuGetCommand(const char* printer, uint32_t index, KvEmuCommand* out)
{
    PrinterAccess p(printer);
    // The log is a ring holding the last kLogEntries commands. With 100 entries and 250 commands,
    // indexes 150 to 249 can be read, and 249 sits in slot 49. Testing index against the count
    // first keeps the unsigned subtraction from wrapping.
    if (!p.Ok() || out == nullptr || index >= p->commandCount ||
        p->commandCount - index > kv470emu::kLogEntries) {
        return -1;
    }
    *out = p->log[index % kv470emu::kLogEntries];
    return 0;
}

int KvEmuClearCommands(const char* printer)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->commandCount = 0;
    return 0;
}

int KvEmuFeedJob(const char* printer, const uint8_t* data, uint32_t size)
{
    PrinterAccess p(printer);
    if (!p.Ok() || (size > 0 && data == nullptr)) return -1;
    p.LogCommand(0, KVEMU_VIA_JOB, data, size);
    for (uint32_t i = 0; i < size; ++i) {
        // Bytes beyond the capacity are dropped but still counted: with room for 100 and 90
        // present, feeding 20 stores ten and brings jobBytes to 110. The count is raised after the
        // loop because it is the base offset inside it.
        if (p->jobBytes + i < kv470emu::kJobCapacity) {
            p->jobData[p->jobBytes + i] = data[i];
        }
    }
    p->jobBytes += size;
    // The reader and the decoder get the whole of data, including bytes that no longer fit in
    // jobData.
    kv470emu::firmware::FeedReader(p->firmwareReader, data, size);
    std::vector<kv470emu::RemoteCommand> commands;
    kv470emu::DecodeJobBytes(printer, data, size, &commands);
    // Commands found in this piece are applied during the call, without waiting for KvEmuEndJob.
    kv470emu::ApplyJobCommands(printer, commands);
    return 0;
}

// Returns the number of bytes fed, not the number copied, which is limited by both kJobCapacity
// and capacity. A null out asks for the count alone.
uint64_t KvEmuJobBytes(const char* printer, uint8_t* out, uint32_t capacity)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return 0;
    const uint64_t stored = p->jobBytes < kv470emu::kJobCapacity ? p->jobBytes : kv470emu::kJobCapacity;
    if (out != nullptr) {
        std::memcpy(out, p->jobData, static_cast<size_t>(stored < capacity ? stored : capacity));
    }
    return p->jobBytes;
}

int32_t KvEmuStatusReply(const char* printer, uint8_t* out, uint32_t capacity)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    const kv470emu::Bytes reply = kv470emu::StatusReply(*p);
    // A missing or short buffer gets this code and no part of the reply; the size needed is not
    // told.
    if (out == nullptr || capacity < reply.size()) return KVEMU_RYX_BUFFERSIZE;
    std::memcpy(out, reply.data(), reply.size());
    return static_cast<int32_t>(reply.size());
}

int32_t KvEmuStatusReplyOfForm(const char* printer, uint32_t form, uint8_t* out, uint32_t capacity)
{
    if (form < 1 || form > 3) return -1;
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // Form 2 is the ASCII reply. Forms 1 and 3 share StatusReply and differ only in the flag
    // passed to it.
    const kv470emu::Bytes reply = form == 2 ? kv470emu::AsciiStatusReply(*p) : kv470emu::StatusReply(*p, form == 3);
    if (out == nullptr || capacity < reply.size()) return KVEMU_RYX_BUFFERSIZE;
    std::memcpy(out, reply.data(), reply.size());
    return static_cast<int32_t>(reply.size());
}

int KvEmuSetPrinterId(const char* printer, int32_t id)
{
    if (id < -2 || id > 255) return -1;
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // Bit 0x100 marks an id as present, so id 0 is stored as 0x100 and stays distinct from the 0
    // that -1 gives; -2 becomes 0x200. Here -1 is a setting of its own, not a request to leave the
    // field alone as in KvEmuSetUnitFields.
    p->printerIdField = id == -1 ? 0u : id == -2 ? 0x200u : (0x100u | static_cast<uint32_t>(id));
    return 0;
}

int KvEmuSetUnitFields(const char* printer, int32_t pathDetail, int32_t output, int32_t temperature, int32_t remaining)
{
    for (int32_t v : {pathDetail, output, temperature, remaining})
        if (v < -2 || v > 0xFF) return -1;
    if (pathDetail == -2) return -1;  // the paper path always has its second byte
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // Stores 0 for -2 and the value with bit 0x100 otherwise, so 25 becomes 0x119 and a value of 0
    // still counts as present.
    auto set = [](int32_t value, uint32_t& field) {
        if (value == -1) return;
        field = value == -2 ? 0u : (0x100u | static_cast<uint32_t>(value));
    };
    set(pathDetail, p->pathDetail);
    set(output, p->outputField);
    set(temperature, p->temperatureField);
    set(remaining, p->remainingField);
    return 0;
}

int KvEmuSetUnitRecords(const char* printer, int32_t duplexUnit, int32_t channel)
{
    for (int32_t v : {duplexUnit, channel})
        if (v < -2 || v > 0xFF) return -1;
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    if (duplexUnit != -1) p->duplexField = duplexUnit == -2 ? 0u : (0x100u | static_cast<uint32_t>(duplexUnit));
    // For the channel -2 is stored as 0x200, while for the duplex unit above it is 0. The two
    // fields encode it differently and can't share one helper as they stand.
    if (channel != -1) p->channelField = channel == -2 ? 0x200u : (0x100u | static_cast<uint32_t>(channel));
    return 0;
}

uint32_t KvEmuOpenChannels(const char* printer)
{
    PrinterAccess p(printer);
    return p.Ok() ? p->openChannels : 0;
}

int KvEmuSetConnected(const char* printer, uint32_t connected)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    // The flag is stored inverted, so a zero unplugged means connected.
    p->unplugged = connected != 0 ? 0 : 1;
    return 0;
}

// There are three answers, 1, 0 and -1 for a printer that can't be opened, so a plain truth test
// would take the failure for connected.
int KvEmuConnected(const char* printer)
{
    PrinterAccess p(printer);
    return p.Ok() ? (p->unplugged != 0 ? 0 : 1) : -1;
}

uint32_t KvEmuStatusReads(const char* printer)
{
    PrinterAccess p(printer);
    return p.Ok() ? p->statusReads : 0;
}

int KvEmuSetFirmwareVersion(const char* printer, const char* version7)
{
    PrinterAccess p(printer);
    // Exactly seven characters are required, because KvEmuGetFirmware copies seven back without
    // looking for a terminator.
    if (!p.Ok() || version7 == nullptr || std::strlen(version7) != 7) return -1;
    std::memcpy(p->firmware, version7, 7);
    return 0;
}

int KvEmuSetFirmwareRefusal(const char* printer, uint32_t refuse)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->firmwareRefuse = refuse != 0 ? 1 : 0;
    return 0;
}

int KvEmuGetFirmware(const char* printer, KvEmuFirmwareInfo* out)
{
    PrinterAccess p(printer);
    if (!p.Ok() || out == nullptr) return -1;
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->version, p->firmware, 7);
    out->taken = p->firmwareTaken;
    out->refused = p->firmwareRefused;
    // The last check is stored one higher than reported, so a stored 0 reads as -1.
    out->lastCheck = static_cast<int32_t>(p->firmwareLastCheck) - 1;
    out->updating = p->workKind == 3 || p->workKind == 4 ? 1 : 0;
    return 0;
}

int KvEmuSetNetwork(const char* printer, uint32_t network)
{
    PrinterAccess p(printer);
    if (!p.Ok() || network > KVEMU_NETWORK_D4_LISTED) return -1;
    p->network = static_cast<uint8_t>(network);
    return 0;
}

int KvEmuSetStatusChannelForm(const char* printer, uint32_t form)
{
    PrinterAccess p(printer);
    // Form 2 is refused here, though KvEmuStatusReplyOfForm can produce it. Form 1 is stored as 0
    // and form 3 as 3.
    if (!p.Ok() || (form != 1 && form != 3)) return -1;
    p->statusChannelForm = static_cast<uint8_t>(form == 3 ? 3 : 0);
    return 0;
}

int KvEmuSetSnmpError(const char* printer, uint8_t errorStatus)
{
    PrinterAccess p(printer);
    if (!p.Ok()) return -1;
    p->snmpErrorStatus = errorStatus;
    return 0;
}

uint32_t KvEmuHeldReceives(const char* printer)
{
    PrinterAccess p(printer);
    return p.Ok() ? p->heldReceives : 0;
}

uint32_t KvEmuReceiveCancels(const char* printer)
{
    PrinterAccess p(printer);
    return p.Ok() ? p->receiveCancels : 0;
}

int KvEmuSetSnmpFault(const char* printer, uint32_t fault)
{
    PrinterAccess p(printer);
    // The range test comes before the narrowing to 8 bits; otherwise 256 would pass as 0.
    if (!p.Ok() || fault > KVEMU_SNMP_DEEP) return -1;
    p->snmpFault = static_cast<uint8_t>(fault);
    return 0;
}

}  // extern "C"
