// The shared state of one emulated printer: a file mapping per printer, guarded by a named
// mutex per printer, so every process and every channel sees one printer.
#pragma once

#include "layers/printer/firmware/firmware_image.h"
#include "layers/printer/kv470emu_control.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace kv470emu {

constexpr uint32_t kStateMagic = 0x4B563437;  // "KV47"
constexpr uint32_t kStateVersion = 7;
constexpr uint32_t kMaxFaults = 16;
constexpr uint32_t kLogEntries = 256;
constexpr uint32_t kJobCapacity = 512 * 1024;

struct Fault {
    uint32_t kind;
    uint32_t remaining;  // 0: until cleared
    int32_t value;
    uint32_t function;
    uint32_t channelKind;
};

// Fixed layout; later versions append fields behind `reserved` and raise the version.
struct PrinterState {
    uint32_t magic;
    uint32_t version;
    uint32_t size;
    uint32_t state;  // KvEmuPrinterState
    uint8_t errorByte;
    uint8_t warningCount;
    uint8_t warnings[16];
    uint8_t tankLetter;
    uint8_t replaceFlags;
    KvEmuInk ink[6];
    uint16_t paperWidth;
    uint8_t paperKind;    // the printer's media number of the loaded paper (0 is media 700)
    uint8_t paperSource;  // where it is loaded: 3 the roll (a new printer's), 1 the sheet feed
    uint16_t paperRemain;
    uint16_t jobCounter;
    char serial[10];
    char firmware[8];
    char jobName[40];
    uint32_t faultCount;
    Fault faults[kMaxFaults];
    uint32_t commandCount;  // every command ever received; the log holds the last kLogEntries
    KvEmuCommand log[kLogEntries];
    uint32_t openChannels;  // channels open now, all processes
    uint32_t pad1;
    uint64_t jobBytes;
    uint8_t jobData[kJobCapacity];
    // Maintenance and jobs pass through a working state for `workPolls` status requests.
    uint32_t workPolls;       // 0: they end at once
    uint32_t workLeft;        // status requests left in the working state
    uint32_t workKind;        // 0 none, 1 cleaning or nozzle check, 2 a printed job
    uint16_t serviceCode;     // the 25 field's service code (0: the field is left out)
    uint16_t nonGenuineBits;  // the 24 field's first value: bit i = ink slot i
    char pendingJob[40];      // the document being received (spooler job)
    uint32_t nozzleCommands;  // cleanings and nozzle checks received
    uint8_t network;          // KvEmuNetwork: how the printer is connected
    uint8_t snmpFault;        // KvEmuSnmpFault of the next network reply (one-shot)
    uint8_t snmpErrorStatus;  // error status of the next network reply (one-shot)
    uint8_t statusChannelForm;  // 3: the status channels answer the driver's form (KvEmuSetStatusChannelForm)
    uint32_t heldReceives;    // receives waiting now for their channel's RyxReceiveCancel
    // Firmware: a spooler job that is an image is checked as it arrives (firmware_image.h).
    firmware::ImageReaderState firmwareReader;
    char firmwarePending[8];     // the version taken, reported after the restart
    uint32_t firmwareRefuse;     // 1: the printer refuses every image, good ones too
    uint32_t firmwareLastCheck;  // the last image job's ImageCheck + 1 (0: none yet)
    uint32_t firmwareTaken;      // images taken
    uint32_t firmwareRefused;    // images refused
    // Cartridge checks: the 24 field's second value (refilled cartridges, bit i = slot i), whether
    // the 24 field is sent (0 when a bit is set, 1 always, 2 never) and whether the 0E field is
    // left out (1).
    uint16_t refilledBits;
    uint8_t logoField;
    uint8_t rcFieldOff;
    // Job-alert fields sent in every binary form once set (KvEmuSetJobAlertFields): the 0x28
    // printer-body byte, the 0x06 paper path and the 0x27 ink set; bit 0, 1, 2 of jobFieldsSet
    // tells which (the driver form keeps its fixed values for the others).
    uint8_t bodyByte;
    uint8_t pathByte;
    uint8_t inkSetByte;
    uint8_t jobFieldsSet;
    uint8_t reserved[4096 - 68 - 40 - 8 - 16 - 4 - 4];
    // Version 3: the spooler job id of the document being received, and of the job printing now
    // or printed last (the 0x19 field's job id; 0 for a job without one).
    uint32_t pendingJobId;
    uint32_t jobId;
    // Version 4: the job's state byte the 0x19 field carries between the job id and the name
    // (3: printing); 0: no state byte.
    uint32_t jobState;
    // Version 5: the printer-ID field (0x1B) of the driver's form: 0 the KV470's own head record
    // (one byte, kKv470HeadId), 0x100 | id one byte with that ID, 0x200 left out
    // (KvEmuSetPrinterId).
    uint32_t printerIdField;
    // RyxReceiveCancel calls on the printer's channels since the last reset
    // (KvEmuReceiveCancels).
    uint32_t receiveCancels;
    // Version 6: 1 while the printer is off its USB cable (KvEmuSetConnected): every library
    // call that reaches it answers KVEMU_RYX_NOT_CONNECTED.
    uint32_t unplugged;
    // Status reads (RyxGetStatus) that reached the printer since its reset (KvEmuStatusReads).
    uint32_t statusReads;
    // Version 7: the unit fields of the driver's form (KvEmuSetUnitFields): the second byte of
    // the 0x06 paper path, and the one-byte fields 0x18 (where the paper goes out), 0x1C (the
    // head's temperature) and 0x1D (the remaining time); 0x100 | value a field that is sent,
    // 0 one left out.
    uint32_t pathDetail;
    uint32_t outputField;
    uint32_t temperatureField;
    uint32_t remainingField;
    // The duplex unit (0x44: 0x100 | state byte, 0 left out, as on a KV470 without one) and the
    // remote-command channel (0x45: 0 the KV470's own, 4; 0x100 | channel another; 0x200 left
    // out) of the driver's form (KvEmuSetUnitRecords).
    uint32_t duplexField;
    uint32_t channelField;
};

// The head ID the emulated KV470 reports in the driver's status form (field 0x1B, one byte): its
// head needs no row adjustment. Ours: the printer's real head IDs are not known here.
inline constexpr uint8_t kKv470HeadId = 0x00;

// What a new printer reports: full cartridges and a maintenance box with this capacity left.
inline constexpr uint8_t kDefaultInkLevel = 100;
inline constexpr uint8_t kDefaultTankLevel = 80;

void SetDefaults(PrinterState& state);

// Opens the printer's state (creating it with defaults) and holds its mutex for the lifetime.
class PrinterAccess {
public:
    explicit PrinterAccess(const char* printer);
    ~PrinterAccess();
    PrinterAccess(const PrinterAccess&) = delete;
    PrinterAccess& operator=(const PrinterAccess&) = delete;

    bool Ok() const { return m_state != nullptr; }
    PrinterState* operator->() { return m_state; }
    PrinterState& operator*() { return *m_state; }

    // Takes the first matching fault (decrementing its count); false when none matches.
    bool TakeFault(uint32_t kind, uint32_t channelKind, Fault& out, uint32_t function = 0);
    void LogCommand(uint32_t channelKind, uint32_t via, const uint8_t* data, uint32_t size);

private:
    HANDLE m_mutex = nullptr;  // owned by the process's cache of opened printers
    PrinterState* m_state = nullptr;
};

}  // namespace kv470emu
