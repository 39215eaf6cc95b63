// Control interface of the KV470 printer emulator (the stand-in of the maker's bidirectional
// library). An emulated printer is named like its printer queue; its state lives in a file
// mapping per printer (folder: %KV470EMU_DIR%, else %TEMP%\kv470emu), shared by every process
// and every channel that talks to it, and guarded by a named mutex per printer.
//
// Tests and the demo link the static library kv470emu_control and call these functions; the
// DLL exports the same functions (KvEmu*) for programs that load it.
#pragma once

#include <cstddef>
#include <cstdint>

// Library results of the emulated library (0 or more: success).
enum : int32_t {
    KVEMU_RYX_NOT_CONNECTED = -3,  // the printer's channel is gone
    KVEMU_RYX_BUFFERSIZE = -4,     // buffer too small or absent; the size was stored
    KVEMU_RYX_BAD_HANDLE = -15,    // unknown channel handle
    KVEMU_RYX_TIMEOUT = -16,       // no reply within the time-out
    KVEMU_RYX_BUSY = -17,          // the printer is busy
    KVEMU_RYX_NO_DATA = -10,       // a receive that was cancelled: nothing came
};

// Channel kinds the emulator serves.
enum : uint32_t {
    KVEMU_CHANNEL_D4 = 0x10000005,
    KVEMU_CHANNEL_REMOTE = 0x10010003,
    KVEMU_CHANNEL_PRINTER_INFO = 0x2000001,  // RyxGetStatus gives the ASCII reply
    KVEMU_CHANNEL_NETWORK = 0x4,             // a network printer's one channel
};

enum KvEmuPrinterState : uint32_t {
    KVEMU_IDLE = 0,
    KVEMU_PRINTING = 1,
    KVEMU_ERROR = 2,
    KVEMU_BUSY = 3,
    KVEMU_POWERSAVE = 4,
    KVEMU_CLEANING = 5,  // a head cleaning or nozzle check runs
};

enum KvEmuFaultKind : uint32_t {
    KVEMU_FAULT_NO_REPLY = 1,      // the reply is dropped: the size query reports 0
    KVEMU_FAULT_TIMEOUT = 2,       // the receive answers KVEMU_RYX_TIMEOUT
    KVEMU_FAULT_BUSY = 3,          // the reply is the command's "BUSY" form
    KVEMU_FAULT_NA = 4,            // the reply is the command's "NA" form
    KVEMU_FAULT_GARBLED = 5,       // the reply's bytes are scrambled (first byte changed)
    KVEMU_FAULT_TRUNCATED = 6,     // the reply is cut to `value` bytes
    KVEMU_FAULT_DISCONNECTED = 7,  // open, send and receive answer KVEMU_RYX_NOT_CONNECTED
    KVEMU_FAULT_RESULT = 8,        // the call named by `function` answers `value`
    KVEMU_FAULT_SHORT_SEND = 9,    // the send takes only `value` bytes
    KVEMU_FAULT_CRASH = 10,        // the call named by `function` writes through address `value`
                                   // (0: a null pointer), as a faulty library would
    KVEMU_FAULT_HELD = 11,         // the receive waits until RyxReceiveCancel or RyxCloseChannel of
                                   // its channel, then answers KVEMU_RYX_NO_DATA; with function
                                   // KVEMU_FN_GET_STATUS the status read waits so instead
};

enum KvEmuNetwork : uint32_t {
    KVEMU_USB = 0,
    KVEMU_NETWORK_D4 = 1,
    KVEMU_NETWORK_LEGACY = 2,
    KVEMU_NETWORK_NO_D4 = 3,
    KVEMU_NETWORK_D4_LISTED = 4,  // D4 form; the channel's mode says so (0x8000)
};

enum KvEmuSnmpFault : uint32_t {
    KVEMU_SNMP_NONE = 0,
    KVEMU_SNMP_TWO_BINDINGS = 1,
    KVEMU_SNMP_SHORT_VALUE = 2,  // a value of one byte
    KVEMU_SNMP_BROKEN = 3,       // lengths beyond the packet
    KVEMU_SNMP_DEEP = 4,         // a value nested 200 levels deep
};

// Library functions a KVEMU_FAULT_RESULT fault can hit.
enum KvEmuFunction : uint32_t {
    KVEMU_FN_OPEN = 1,
    KVEMU_FN_SEND = 2,
    KVEMU_FN_SEND_THROUGH = 3,
    KVEMU_FN_RECEIVE = 4,
    KVEMU_FN_CLOSE = 5,
    KVEMU_FN_AVAILABLE = 6,
    KVEMU_FN_GET_STATUS = 7,
    KVEMU_FN_GET_DEVICE_ID = 8,
};

// How a received command came in.
enum KvEmuVia : uint32_t {
    KVEMU_VIA_SEND = 1,
    KVEMU_VIA_SEND_THROUGH = 2,
    KVEMU_VIA_JOB = 3,  // bytes of a raw spooler job handed to the printer
};

// One ink entry of the status's 0F field: cartridge code, colour code, the remaining ink or a
// state letter, and the level again. A new printer's cartridges report 100 in both places.
struct KvEmuInk {
    uint8_t color;   // colour code (05, 06, 03, 07, 01, 04 for slots 0 to 5)
    uint8_t letter;  // the remaining ink in per cent (0-100), or a state letter: 'i', 'w', 'r', 'n', 'g'
    uint8_t level;   // per cent
};

struct KvEmuCommand {
    uint32_t channelKind;
    uint32_t via;
    uint32_t size;            // bytes received (the stored copy holds at most 1000)
    uint8_t bytes[1000];
};

extern "C" {
// Makes (or resets to its defaults) the emulated printer of that queue name.
int KvEmuReset(const char* printer);
// Sets the printer's machine memory (NVRAM, correction areas, identity, media table, ...) to its
// defaults; KvEmuReset leaves it as it is.
int KvEmuResetMemory(const char* printer);
// Moves the emulated printer (its state and memory) from one queue name to another, as a
// renamed queue takes its printer along: the new name's printer is replaced, the old name's is
// made anew with its defaults. The channels open on each name stay counted there.
int KvEmuMovePrinter(const char* from, const char* to);
int KvEmuSetState(const char* printer, uint32_t state);
// The error byte of the status reply's 02 field (used in the error state).
int KvEmuSetError(const char* printer, uint8_t errorByte);
int KvEmuSetWarnings(const char* printer, const uint8_t* warningBytes, uint32_t count);
int KvEmuSetInk(const char* printer, uint32_t slot, const KvEmuInk* ink);
// Paper width in 1/360 inch (0: no paper), kind, remaining length.
int KvEmuSetPaper(const char* printer, uint16_t width, uint8_t kind, uint16_t remain);
// Where the paper is loaded (the third byte of the 2D field): 3 the roll, 1 the sheet feed.
int KvEmuSetPaperSource(const char* printer, uint8_t source);
int KvEmuSetSerial(const char* printer, const char* serial10);
// The maintenance tank byte of the 0D field: a state letter, or the remaining capacity in per
// cent (80 on a new printer).
int KvEmuSetTank(const char* printer, uint8_t value);
// A fatal error's service code (the 25 field; 0 leaves the field out).
int KvEmuSetServiceCode(const char* printer, uint16_t serviceCode);
// Non-genuine marks of the ink slots (24 field, bit i = slot i).
int KvEmuSetNonGenuine(const char* printer, uint16_t slotBits);
// The 24 field's two values, another maker's cartridges and refilled ones (bit i = slot i), and
// when the field is sent: 0 when a bit is set (as KvEmuSetNonGenuine), 1 always, 2 never.
int KvEmuSetCartridgeFlags(const char* printer, uint16_t thirdPartyBits, uint16_t refilledBits, uint32_t field);
// The RC bits of the 0E field (bit i = slot i, at most 0xFF); -1 leaves the field out.
int KvEmuSetRcBits(const char* printer, int32_t bits);
// The fields the job alerts watch, each sent in every binary status form once set (-1 leaves
// one as it is, -2 takes it back out of the form without the driver's fields): the 0x28
// printer-body byte (0x08 the power bit, 0x20 the reel bit), the first byte of the 0x06 paper
// path (1 ASF tray, 2 disc tray, 3 roll) and the 0x27 ink set ('Q' or '1').
int KvEmuSetJobAlertFields(const char* printer, int32_t body, int32_t paperPath, int32_t inkSet);
// What the cartridge chip of slot 1-6 answers to "ii" after "ii:" (the default: format version
// 03, dates, the cartridge codes of the driver's cartridge list (IC1 3412 to 3912 in slot order)
// and the maker's logo "NORDA" of a genuine cartridge); at most 399 characters.
int KvEmuSetChip(const char* printer, uint32_t slot, const char* text);
// Cleanings, nozzle checks and printed jobs keep the printer in a working state (cleaning, or
// printing under the job's name) for `statusRequests` status requests, then it is idle again
// (a printed job raises the job counter). 0: they end at once.
int KvEmuSetWorkPolls(const char* printer, uint32_t statusRequests);
// A spooler job for the printer begins (its document name) and ends; the spooler form calls
// them around the job's bytes.
int KvEmuBeginJob(const char* printer, const char* documentName);
// The same with the spooler's job id, which the status's 0x19 field reports with the job's name
// while it prints and after (KvEmuBeginJob: id 0).
int KvEmuBeginJobWithId(const char* printer, const char* documentName, uint32_t jobId);
int KvEmuEndJob(const char* printer);
// The job's state byte the 0x19 field carries between the job id and the name from now on (3: the
// job prints); 0 (the default) leaves the byte out.
int KvEmuSetJobState(const char* printer, uint8_t state);
// A document of the recording device context reached the printer: it takes job-information
// slot 0 under its name with its page count as picture count, pending; each later status
// request moves it on: printing, then (after KvEmuSetDocumentOutcome's printing polls) its end.
// A document the printer already takes page by page (below) is only closed with its page count.
int KvEmuReceiveDocument(const char* printer, const char* documentName, uint32_t pages);
// A page of a document the recording device context still spools (each EndPage). Only when the
// printer prints while spooling: the first page puts the document into slot 0, pending, with
// no picture; once printing, the printer prints one received page every printing polls, counts
// it in the picture count and (for a document that completes with its own picture count)
// reports it as the last printed job with the job counter raised; the document ends after its
// last page once it is closed (KvEmuReceiveDocument).
int KvEmuReceivePage(const char* printer, const char* documentName);
// Whether the printer prints the pages of a document while the spooler still writes it (1), as
// a queue that starts printing at once does, or takes each document whole at its end (0, the
// default, as a queue that starts printing after the last page is spooled).
int KvEmuSetPrintWhileSpooling(const char* printer, uint32_t on);
// How documents received from now on end: endState 2 completed (default), 3 canceled on the
// printer, 4 aborted, -1 they never start; pictureCount -1 reports their pages, else this
// count (the printer lost pictures: it does not report the job printed); printingPolls status
// requests in the printing state (default 1). Only a completed document with its own picture
// count becomes the last printed job (its name and the job counter in the status).
int KvEmuSetDocumentOutcome(const char* printer, int32_t endState, int32_t pictureCount, uint32_t printingPolls);
// Sets the state of the job information in a slot (0 newest) and stops following it.
int KvEmuSetJobInfoState(const char* printer, uint32_t index, int32_t state);
// The device id's "FID:" entry (feature codes, e.g. "FXN,DPN"; "" none, the default) and its
// "RID:" value ("01" by default); a null text leaves that entry as it is.
int KvEmuSetDeviceIdFields(const char* printer, const char* fid, const char* rid);
// The cartridge codes of the "ia" request's 00 list, one per ink, "," between them ("NAVL" for a
// slot without one), at most 199 characters; the answer is "ia:00;" + list + ";".
int KvEmuSetCartridgeCodes(const char* printer, const char* list);
// The printer's power-off timer (minutes) and sleep timer (seconds), as remote-mode "OT" and "EX"
// commands of a job set them and "ot" and "ex" D4 requests read them (0xFFFF: no value; a
// negative argument leaves that timer as it is).
int KvEmuSetTimers(const char* printer, int32_t powerOffMinutes, int32_t sleepSeconds);
int KvEmuGetTimers(const char* printer, int32_t* powerOffMinutes, int32_t* sleepSeconds);
// The four values of the printer's paper-remain reply (m1, m2 one byte; m3, m4 16 bits).
int KvEmuSetPaperRemain(const char* printer, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4);
// One error-history page as the printer sends it (kind 0 fatal, page 0; kind 1 normal, pages
// 0-3): 16 hexadecimal digits per entry, at most 512 characters. An empty page is answered in
// the short form ("lb:02:OK"), without data.
int KvEmuSetErrorHistory(const char* printer, uint32_t kind, uint32_t page, const char* text);
// The time of the last cutter-unit replacement as the printer sends it: year (most significant
// byte first), month, day, hour, minute, second.
int KvEmuSetCutter(const char* printer, const uint8_t* time7);
// The 8192 bytes of the printer's NVRAM (capacity at least that).
int KvEmuGetNvram(const char* printer, uint8_t* out, uint32_t capacity);
// The printed job's name and counter as the status reports them.
int KvEmuSetPrinted(const char* printer, const char* jobName, uint16_t counter);
// The identity the printer reports in its current settings: serial number (10 characters) and
// USB serial string (18 characters); shorter texts are padded with zero bytes.
int KvEmuSetIdentity(const char* printer, const char* serial10, const char* usbId18);
// Queues a fault for the next `count` exchanges (0: until cleared) on channels of a kind
// (0: any kind).
int KvEmuQueueFault(const char* printer, uint32_t kind, uint32_t count, int32_t value, uint32_t function,
                    uint32_t channelKind);
int KvEmuClearFaults(const char* printer);
// Commands received so far (every send, send-through and job write), oldest first; the log
// keeps the last 256.
uint32_t KvEmuCommandCount(const char* printer);
int KvEmuGetCommand(const char* printer, uint32_t index, KvEmuCommand* out);
int KvEmuClearCommands(const char* printer);
// Hands bytes of a raw spooler job to the printer.
int KvEmuFeedJob(const char* printer, const uint8_t* data, uint32_t size);
// Where a page's ink lies: columns in dots of its print mode's horizontal resolution from the
// print area's left edge (the paper's on a borderless page, the left margin's on a page with
// margins), lines in raster lines of its vertical resolution from its first line; right
// and bottom one past the last dot (all 0 for a page without dots). The runs are the stretches of
// columns and of lines holding dots between blank ones (the first four of each; the counts say
// how many there are): two images side by side make two column runs.
typedef struct KvEmuPrintedArea {
    int32_t horizontalResolution;
    int32_t verticalResolution;
    int32_t left, top, right, bottom;
    int32_t columnRuns;
    int32_t lineRuns;
    int32_t columnRun[4][2];    // first column, one past the last
    int32_t lineRun[4][2];
} KvEmuPrintedArea;
// What the printer made of the job bytes it received (decoded as they arrive): the header, the
// remote-mode blocks, the pages, their dots and where they lie on the paper. size must be set by
// the caller.
typedef struct KvEmuDecodedJob {
    uint32_t size;              // sizeof(KvEmuDecodedJob)
    int32_t ok;                 // 1 while the stream decodes
    uint64_t offset;            // bytes decoded (where the stream failed when ok is 0)
    char error[160];
    int32_t exitedPacketMode;
    int32_t resets;
    int32_t pages;              // pages ended by a form feed
    int32_t remoteBlocks;
    int32_t remoteCommands;
    char remoteNames[512];      // the commands of each block, blocks ended by ';'
    int32_t lineFeeds;
    int32_t formFeeds;
    int64_t rasterBytes;
    int64_t dotsFired;
    int32_t previews;           // preview PNGs written
    int32_t pageUnit;           // units per inch of the paper's size (ESC ( U), 0 without
    int32_t paperWidth;         // ESC ( S in the page unit, -1 without
    int32_t paperLength;
    int32_t printedPages;       // pages ended so far (printed holds the first four)
    KvEmuPrintedArea printed[4];
    // The dots each ink fired on the first four pages ended, the inks in the order of
    // KV_EMU_INK_CODES (the colour codes of the head's rows).
    int64_t inkDots[4][6];
} KvEmuDecodedJob;
// The head's inks as inkDots lists them: black, cyan, magenta, yellow, light cyan, light magenta.
#define KV_EMU_INK_CODES {0x00, 0x02, 0x01, 0x04, 0x12, 0x11}
int KvEmuGetDecodedJob(const char* printer, KvEmuDecodedJob* out);
// Each page ends in a preview "<prefix>_page<N>.png" (and one per ink), scaled down by `scale`;
// an empty prefix writes none.
int KvEmuSetPreview(const char* printer, const char* pathPrefix, int32_t scale);
// Nozzles of the head that do not fire: the nozzles (0 = the row's first) of the row that
// prints colour code `colourCode` leave no dot on the pages decoded from the next page on, and
// its previews show their gaps; count 0 makes that row's nozzles all fire again. Kept, like the
// preview, by the process that hands the printer its job bytes. The printer's own nozzle check
// ("nc", shared by every process) then finds that row clogged, or clean again; a colour code
// that is no row of the head is refused (-1).
int KvEmuSetMissingNozzles(const char* printer, uint8_t colourCode, const uint16_t* nozzles, uint32_t count);
// Starts the decoding afresh (the next job byte begins a new job).
int KvEmuResetDecoding(const char* printer);
// Total job bytes received and the first `capacity` of them.
uint64_t KvEmuJobBytes(const char* printer, uint8_t* out, uint32_t capacity);
// The status reply the printer gives now (for tests of the decoder); its size, or -4 with the
// size needed when capacity is too small.
int32_t KvEmuStatusReply(const char* printer, uint8_t* out, uint32_t capacity);
// The same in one of the forms a status request asks for: 1 machine control's binary form (the
// one above), 2 the text form, 3 the binary form with the fields the driver keeps; -1 for another.
int32_t KvEmuStatusReplyOfForm(const char* printer, uint32_t form, uint8_t* out, uint32_t capacity);
// The printer ID the driver's form reports in its field 0x1B (the head record) from now on: 0 to
// 255 one byte with that ID; -1 (the default) the KV470's own head record, one byte 0; -2 no
// field. -1 for another value.
int KvEmuSetPrinterId(const char* printer, int32_t id);
// The unit fields of the driver's form (form 3 and the status channels' form 3), each from now
// on: the second byte of the 0x06 paper path (0 on a new printer; with the first byte 3 the roll,
// 1 and 2 tell its two bins), and the one-byte fields 0x18 (where the paper goes out: 2 the
// stacker, 5 the page position), 0x1C (1: the head is over temperature) and 0x1D (the remaining
// time), which a new printer leaves out. -1 leaves a value as it is, -2 takes a one-byte field
// back out; -1 for another value.
int KvEmuSetUnitFields(const char* printer, int32_t pathDetail, int32_t output, int32_t temperature, int32_t remaining);
// The driver form's duplex unit (field 0x44: the state byte, bit 0x04 a unit attached; a new
// KV470 leaves the field out, having no unit) and the channel it takes remote commands on (field
// 0x45: 4 on a new printer), each from now on: -1 leaves it as it is, -2 takes the field out;
// -1 for another value.
int KvEmuSetUnitRecords(const char* printer, int32_t duplexUnit, int32_t channel);
// Number of channels open to the printer now (all processes).
uint32_t KvEmuOpenChannels(const char* printer);
// Whether the printer is on its USB cable (1, as a new printer is) or unplugged (0). Unplugged,
// every call of the library that reaches it (device id, channel list, open, send, receive,
// status) answers KVEMU_RYX_NOT_CONNECTED; its open channels stay open until they are closed,
// and answer again once it is plugged back. The emulated platform's USB list sets it as a test
// plugs and unplugs the printer's device (KvPePlugPrinter, KvPeUnplug), so the printer and the
// device list never disagree; a reset (KvEmuReset) plugs it in.
int KvEmuSetConnected(const char* printer, uint32_t connected);
// 1 while the printer is on its cable, 0 unplugged, -1 when its state cannot be opened.
int KvEmuConnected(const char* printer);
// Status reads (RyxGetStatus, the size query and the read each count) that reached the printer
// since its reset, on its cable or not, from every process.
uint32_t KvEmuStatusReads(const char* printer);
// How the printer is connected. On a network the library lists one channel of kind 4 (mode
// 0x0007, with 0x8000 in KVEMU_NETWORK_D4_LISTED) and the interface speaks SNMP on it: D4 GetRequests
// answered (the older form refused with error status 2), or the older form answered (D4 refused);
// KVEMU_NETWORK_NO_D4 lists no D4 in the device id's CMD and takes local-form commands.
int KvEmuSetNetwork(const char* printer, uint32_t network);
// The form of the binary status reply that RyxGetStatus gives on the printer's status channels:
// 1 (machine control's form, "st" with payload 01; the default) or 3 (the form with the fields the
// driver keeps besides machine control's, "st" with payload 03, as a printer whose firmware
// reports them on its status channel). Kept until the printer is reset.
int KvEmuSetStatusChannelForm(const char* printer, uint32_t form);
// The next network reply carries this error status (then error index 1), or has this shape.
int KvEmuSetSnmpError(const char* printer, uint8_t errorStatus);
int KvEmuSetSnmpFault(const char* printer, uint32_t fault);
// Receives held now (KVEMU_FAULT_HELD) on the printer's channels, all processes.
uint32_t KvEmuHeldReceives(const char* printer);
// RyxReceiveCancel calls on the printer's channels since its last reset.
uint32_t KvEmuReceiveCancels(const char* printer);
// Firmware images: a spooler job in the layout of layers/printer/firmware/firmware_image.h is
// checked as it arrives. A good image: busy for the work polls (at least one status request),
// a restart (the next three library calls answer KVEMU_RYX_NOT_CONNECTED), then idle with
// the image's version. A refused one (damaged, or refusal set): version and settings unchanged,
// the error state (connected) for three status requests, then idle.
int KvEmuSetFirmwareVersion(const char* printer, const char* version7);
int KvEmuSetFirmwareRefusal(const char* printer, uint32_t refuse);  // 1: good images are refused too
typedef struct KvEmuFirmwareInfo {
    char version[8];    // the version the printer reports now
    uint32_t taken;     // images written
    uint32_t refused;   // images refused
    int32_t lastCheck;  // the last image job's check (firmware::ImageCheck; 0 good), -1 none yet
    uint32_t updating;  // 1 while an image is written or the printer restarts
} KvEmuFirmwareInfo;
int KvEmuGetFirmware(const char* printer, KvEmuFirmwareInfo* out);
}
