// What an emulated KV470 keeps for the machine-control requests beyond its status: the 8 KiB
// NVRAM with its protected ranges, the BRS and colour-base correction areas, identity and
// settings, cartridge chips, error-history pages, the nozzle-check result, paper remain, the
// media table, the heater and the job information of its last jobs. It lives in a file mapping of
// its own per printer, beside the printer's state, and is used under the printer's mutex.
#pragma once

#include "layers/printer/emu_state.h"

#include <cstdint>
#include <functional>

namespace kv470emu {

constexpr uint32_t kMemoryMagic = 0x4B564D45;  // "KVME"
constexpr uint32_t kNvramSize = 8192;
constexpr uint32_t kBrsCapacity = 16384;
constexpr uint32_t kCbCapacity = 0x10000;
constexpr uint32_t kHistoryText = 512;

struct MachineMemory {
    uint32_t magic;
    uint32_t size;

    // NVRAM: writes into a protected range (0x0E00-0x0FF3) or a stuck byte are not taken.
    uint8_t nvram[kNvramSize];
    uint8_t nvramStuck[kNvramSize];

    // Correction areas: chains of blocks, each with its own u32 length first.
    uint32_t brsSize;
    uint16_t brsPieceSize;  // the piece size the printer reports
    uint16_t brsFailPiece;  // a piece (from 1) whose exchange answers BUSY; 0 none
    uint8_t brs[kBrsCapacity];
    uint32_t cbSize;
    uint8_t cb[kCbCapacity];

    // Identity and current settings.
    char deviceId[6][160];   // MFG, CMD, MDL, CLS, DES, RID texts
    char serialText[24];     // hex digits, as the printer sends them (20)
    char usbIdText[40];      // hex digits (36)
    uint32_t totalPrint;
    uint8_t cutter[7];       // year (most significant first), month, day, hour, minute, second
    uint8_t clock[7];
    uint8_t nozzleCheckOn;
    uint8_t cleaningOn;
    uint8_t eco;
    uint8_t buzzerOn;

    // Cartridge chips: what follows "ii:" for slots 1 to 6; T-codes and colour values.
    char chip[6][400];
    char tcodes[200];
    char colors[200];

    // Error-history pages: 16-character records.
    char historyNormal[4][kHistoryText + 1];
    char historyFatal[kHistoryText + 1];
    char nozzleGroups[6][4];
    uint32_t paperRemain[4];  // m1, m2 (one byte), m3, m4 (16 bits)
    uint8_t mediaTable[10][112];
    uint8_t heaterByte;       // 0: heater on
    uint8_t mediaTableExtraBytes;  // bytes a media-table reply carries beyond its 112
    uint8_t jobPresent[10];
    uint8_t jobInfo[10][103];
    uint32_t jobInfoSendBytes;  // bytes of a record the reply carries before its ';' (0: all 103)

    // What the printer was told.
    int32_t sleepTime;
    int32_t periodicNozzleCheck;
    int32_t nozzleCheckNotPermitted;
    int32_t startupCleaning;
    int32_t buzzer;
    int32_t aid;
    int32_t heaterOff;
    int32_t exchangeType;
    int32_t exchangeMax;
    int32_t exchangeRemain;
    int32_t paperFeed[3];
    int32_t bid[3];
    int32_t prepareM3;
    int32_t prepareM4;
    uint8_t timeSet[7];  // the last TI: year (LE), month, day, hour, minute, second
    uint32_t timeSetCount;
    uint32_t nvramWrites;
    uint32_t nvramReads;
    uint32_t brsExchanges;
    uint32_t cbExchanges;

    // Documents received through the spooler: each new one takes job-information slot 0 (the
    // older ones move down) and runs pending -> printing -> its end over status requests.
    uint16_t nextDocJobId;
    int32_t docEndState;        // MCJobState a document ends in: 2 completed, 3 canceled, 4 aborted; -1 never starts
    int32_t docPictureCount;    // picture count reported for new documents (-1: their pages)
    uint32_t docPrintingPolls;  // status requests a document stays printing
    uint8_t docFollowed[10];    // per slot: 0 not followed, 1 pending, 2 printing
    uint32_t docPollsLeft[10];

    // The printer's own timers as it keeps them: power off in minutes, sleep in seconds;
    // 0xFFFF is "no value". Remote-mode "OT" and "EX" commands of a job set them.
    uint16_t powerOffTimer;
    uint16_t sleepTimer;

    // The maker's feature codes of the device id ("FID:" entry after "RID:"); empty: no entry.
    char deviceFid[64];

    // Printing while the spooler still writes a document (KvEmuSetPrintWhileSpooling): its pages
    // reach the printer one by one and are printed as they come, one picture every printing
    // polls; the job information's picture count is the pictures printed so far, and each
    // printed picture of a document that completes is reported as the last printed job.
    uint8_t printWhileSpooling;
    uint8_t docByPage[10];          // per slot: the document came page by page
    uint8_t docOpen[10];            // per slot: its spooler document has not ended yet
    uint32_t docPagesIn[10];        // pages received
    uint32_t docPagesPrinted[10];   // pictures printed
};

void SetMemoryDefaults(MachineMemory& memory);

// Runs fn on the printer's memory under the printer's mutex; false when it cannot be opened.
bool WithMemory(const char* printer, const std::function<void(MachineMemory&)>& fn);
// Resets the printer's memory to its defaults.
bool ResetMemory(const char* printer);
// Sets the serial number (10 bytes) and USB serial (18 bytes) of the current settings.
bool SetMemoryIdentity(const char* printer, const uint8_t* serial10, const uint8_t* usb18);
// A received document: job information in slot 0, pending (the older slots move down). A
// document that came page by page is only closed: it ends once its last page is printed.
void ReceiveDocument(MachineMemory& memory, const char* documentName, uint32_t pages);
// A page of a document still being spooled, when the printer prints while spooling (otherwise
// nothing): the document's first page takes slot 0 as ReceiveDocument does, with no picture yet.
void ReceivePage(MachineMemory& memory, const char* documentName);
// One status request: followed documents move on (pending -> printing -> their end); a
// completed one becomes the printer's last printed job (its name and the job counter).
void TickDocuments(MachineMemory& memory, PrinterState& state);
// The memory of a printer whose state the caller holds (its mutex taken); null on failure.
MachineMemory* OpenMemory(const char* printer);

}  // namespace kv470emu
