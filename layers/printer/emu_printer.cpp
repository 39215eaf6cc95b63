#include "layers/printer/emu_printer.h"

#include "station/machinecontrol/printercommand/KV470FixedBytes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace kv470emu {
namespace {

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void Append(Bytes& out, const char* text) { Append(out, Text(text)); }
void Append(Bytes& out, const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
void U16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
const char kPs[] = "@BDC PS\r\n";
// The format generation byte of the applet answers and the size of the expansion area.
constexpr uint8_t kAppletGeneration = 0x10;
constexpr uint32_t kExpansionBlocks = 256;

// "<prefix>BUSY;" 0C and "<prefix>NA;" 0C.
void Refusals(Reply& r, const Bytes& prefix)
{
    r.busy = prefix;
    Append(r.busy, "BUSY;\f");
    r.na = prefix;
    Append(r.na, "NA;\f");
}

Reply Ok(const char* prefix)
{
    Reply r;
    r.present = true;
    r.bytes = Text(prefix);
    Append(r.bytes, "OK;\f");
    Refusals(r, Text(prefix));
    return r;
}

// The KV470's colour code of a cartridge code.
uint8_t InkColorCode(uint8_t cartridge)
{
    switch (cartridge) {
    case 0x05: return 3;
    case 0x06: return 4;
    case 0x03: return 1;
    case 0x07: return 5;
    case 0x01: return 0;
    case 0x04: return 2;
    default: return 0xFF;
    }
}

uint8_t StateByte(uint32_t state)
{
    switch (state) {
    case KVEMU_PRINTING: return 0x03;
    case KVEMU_ERROR: return 0x00;
    case KVEMU_BUSY: return 0x0C;
    case KVEMU_POWERSAVE: return 0x09;
    case KVEMU_CLEANING: return 0x07;
    default: return 0x04;
    }
}

// ---- D4 family: "xx" + 16-bit length + payload ----------------------------------------------
Reply D4Command(PrinterState& s, const uint8_t* data, size_t size)
{
    Reply r;
    if (size < 4) {
        return r;
    }
    const std::string name(reinterpret_cast<const char*>(data), 2);
    const size_t length = static_cast<size_t>(data[2] | (data[3] << 8));
    const uint8_t* p = data + 4;
    const size_t n = size - 4 < length ? size - 4 : length;
    if (name == "st") {
        TickWork(s);
        r.present = true;
        // Payload 02 asks for the text form, 03 for the binary form with the fields the driver
        // keeps besides machine control's, anything else for machine control's binary form.
        const uint8_t form = n >= 1 ? p[0] : 0x01;
        r.bytes = form == 0x02 ? AsciiStatusReply(s) : StatusReply(s, form == 0x03);
        Refusals(r, Text("ST:"));
    } else if (name == "di") {
        r.present = true;
        r.bytes = Text("@BDC ID\r\nMFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:KV470;RID:01;\f");
        Refusals(r, Text("di:"));
    } else if (name == "rs") {
        r = Ok("rs:01:");
    } else if (name == "rj") {
        r = Ok("rj:");
    } else if (name == "ex") {
        r = Ok("ex:");
    } else if (name == "cd" && n == 1) {
        // The applet information of data number p[0]: "cd:nn", its 16-bit length, the data, "/"
        // and the format generation (0x10), ";" 0C. The data hold the rear and front print
        // counters (offsets 7 and 11), the CD counter (19) and the serial number (31).
        char head[8];
        std::snprintf(head, sizeof(head), "cd:%02u", static_cast<unsigned>(p[0] % 100));
        Bytes data(64, 0);
        const uint32_t rear = s.jobCounter;
        std::memcpy(&data[7], &rear, 4);
        std::memcpy(&data[31], s.serial, 10);
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, head);
        U16(r.bytes, static_cast<uint32_t>(data.size()));
        Append(r.bytes, data);
        r.bytes.push_back('/');
        r.bytes.push_back(kAppletGeneration);
        Append(r.bytes, ";\f");
        Bytes prefix = Text(head);
        prefix.push_back(':');
        Refusals(r, prefix);
    } else if (name == "cd" && n == 2) {
        // The expansion area: block 0 gives the number of blocks, blocks 1 to 256 128 bytes each.
        const uint32_t block = static_cast<uint32_t>(p[0] | (p[1] << 8));
        r.present = true;
        Refusals(r, Text("cd:02:"));
        r.bytes = Text(kPs);
        Append(r.bytes, "cd:02:");
        if (block == 0) {
            U16(r.bytes, kExpansionBlocks);
        } else if (block <= kExpansionBlocks) {
            U16(r.bytes, block);
            r.bytes.push_back(':');
            U16(r.bytes, 128);
            r.bytes.push_back(':');
            for (uint32_t i = 0; i < 128; ++i) r.bytes.push_back(static_cast<uint8_t>(block * 7 + i));
        } else {
            r.bytes = r.na;
        }
        if (block <= kExpansionBlocks) {
            r.bytes.push_back(kAppletGeneration);
            Append(r.bytes, ";\f");
        }
    } else if (name == "cc") {
        // The cleaning answer n (the status window's retry of a cleaning error): "cc:0n:OK;".
        char head[8];
        std::snprintf(head, sizeof(head), "cc:%02u:", n >= 1 ? static_cast<unsigned>(p[0] % 100) : 0u);
        r = Ok(head);
    } else if (name == "pj" || name == "pe") {
        // Paper eject and ink return, parameter 01: "pj:01:OK;", "pe:01:OK;".
        char head[8];
        std::snprintf(head, sizeof(head), "%s:%02u:", name.c_str(), n >= 1 ? static_cast<unsigned>(p[0] % 100) : 0u);
        r = Ok(head);
    } else if (name == "vi") {
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, "vi:00:");
        Append(r.bytes, s.firmware, 7);
        Append(r.bytes, ";\f");
        // The refusal and busy answers carry one zero byte where the data answer has "00":
        // "vi:" 00 ":NA;" 0C.
        Bytes refused = Text("vi:");
        refused.push_back(0x00);
        refused.push_back(':');
        Refusals(r, refused);
    } else if (name == "ii") {
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, "ii:01;IQT:01;PDY:25;PDM:06;STY:25;STM:07;STD:01;EDY:27;EDM:06;EDD:30;IC1:0500;IC2:0000;"
                        "IK:0064;TOV:00;TVU:00;VIQ:0000;UIQ:0000;ERC:0000000000000000;SID:000000000000000000;"
                        "LOG:00000000;\f");
        Refusals(r, Text("ii:"));
    } else if (name == "ia") {
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, "ia:00;T4700;01;050603070104;\f");
        Refusals(r, Text("ia:"));
    } else if (name == "ji") {
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, "ji:01");
        Bytes body(10, 0);
        Append(r.bytes, body);
        Bytes user(32, 0), doc(64, 0), host(32, 0);
        std::memcpy(doc.data(), s.jobName, std::strlen(s.jobName) < 40 ? std::strlen(s.jobName) : 40);
        Append(r.bytes, user);
        Append(r.bytes, doc);
        Append(r.bytes, host);
        Append(r.bytes, Bytes(2 + 24 + 8 + 24 + 8, 0));
        Append(r.bytes, ";\f");
        Refusals(r, Text("ji:00:"));
    } else if (name == "nc") {
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, "nc:");
        Append(r.bytes, Bytes(17, 0));
        Append(r.bytes, ";\f");
        Refusals(r, Text("nc:00:"));
    } else if (name == "bz") {
        Bytes prefix = Text("bz:");
        Append(prefix, p, n < 4 ? n : 4);
        while (prefix.size() < 7) prefix.push_back(0);
        prefix.push_back(':');
        r.present = true;
        r.bytes = prefix;
        Append(r.bytes, "OK;\f");
        Refusals(r, prefix);
    } else if (name == "ti") {
        SYSTEMTIME t;
        GetSystemTime(&t);
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, "ti:");
        U16(r.bytes, t.wYear);
        for (WORD v : {t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}) r.bytes.push_back(static_cast<uint8_t>(v));
        Append(r.bytes, ";\f");
        Refusals(r, Text("ti:"));
    } else if (name == "lb" && n >= 2) {
        const uint8_t group = p[0];
        const uint8_t code = p[1];
        if (group == 0x00) {
            Bytes prefix = Text("lb:");
            prefix.push_back(code);
            prefix.push_back(':');
            r.present = true;
            r.bytes = prefix;
            Append(r.bytes, "OK;\f");
            Refusals(r, prefix);
        } else {
            char codeText[3] = {static_cast<char>('0' + (code / 10) % 10), static_cast<char>('0' + code % 10), 0};
            Bytes prefix = Text("lb:");
            Append(prefix, codeText);
            prefix.push_back(':');
            Refusals(r, prefix);
            r.present = true;
            r.bytes = Text(kPs);
            Append(r.bytes, "lb:");
            Append(r.bytes, codeText);
            if (code == 0x01) {
                Bytes serial(20, ' '), id(36, ' ');
                std::memcpy(serial.data(), s.serial, 10);
                Append(r.bytes, serial);
                Append(r.bytes, id);
                Append(r.bytes, "00001234");
                Append(r.bytes, Bytes(28, '0'));
                Append(r.bytes, Bytes(8, 0));
            } else if (code == 0x05) {
                Append(r.bytes, Bytes(4, 0));
            } else if (code == 0x06) {
                Append(r.bytes, Bytes(12, 0));
            }
            Append(r.bytes, ";\f");
        }
    }
    // A busy printer refuses everything but its status and identity; a printing one refuses
    // the nozzle check and the adjustment prints.
    if (r.present && s.state == KVEMU_BUSY && name != "st" && name != "di") {
        r.bytes = r.busy;
    } else if (r.present && s.state == KVEMU_PRINTING && (name == "nc" || name == "ex")) {
        r.bytes = r.na;
    }
    return r;
}

// ---- factory family over D4: 7C 7C + 16-bit length + sub-code + payload ---------------------
Reply FactoryCommand(PrinterState& s, const uint8_t* data, size_t size)
{
    Reply r;
    const size_t sub = kv470::kFactorySubcodeSize;
    if (size < 4 + sub) {
        return r;
    }
    const uint8_t* code = data + 4;
    if (std::memcmp(code, kv470::kFactorySubcodePrefix, sizeof(kv470::kFactorySubcodePrefix)) != 0 ||
        std::memcmp(code + sizeof(kv470::kFactorySubcodePrefix) + 1, kv470::kFactorySubcodeSuffix,
                    sizeof(kv470::kFactorySubcodeSuffix)) != 0) {
        return r;  // the printer ignores a factory command with a wrong sub-code
    }
    const uint8_t command = code[sizeof(kv470::kFactorySubcodePrefix)];
    const uint8_t* p = code + sub;
    const size_t n = size - 4 - sub;
    Bytes prefix = Text("||:");
    prefix.push_back(command);
    prefix.push_back(':');
    if (command == 0x41 && n >= 2) {
        char text[32];
        wsprintfA(text, "EE:%02X%02X%02X;\f", p[1], p[0], 0);
        r.present = true;
        r.bytes = Text(kPs);
        Append(r.bytes, text);
    } else {
        r.present = true;
        r.bytes = prefix;
        Append(r.bytes, "OK;\f");
    }
    Refusals(r, prefix);
    (void)s;
    return r;
}

// ---- remote-mode and printer-language stream -------------------------------------------------
Reply RemoteStream(PrinterState& s, const uint8_t* data, size_t size)
{
    static const uint8_t kRemoteOn[] = {0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'};
    static const uint8_t kPacking[] = {0x00, 0x00, 0x00, 0x1B, 0x01};
    Reply r;
    size_t pos = 0;
    while (pos < size) {
        const uint8_t* p = data + pos;
        const size_t left = size - pos;
        if (left >= 2 && p[0] == 0x1B && p[1] == 0x40) {
            pos += 2;
        } else if (left >= sizeof(kRemoteOn) && std::memcmp(p, kRemoteOn, sizeof(kRemoteOn)) == 0) {
            pos += sizeof(kRemoteOn);
        } else if (left >= 4 && p[0] == 0x1B && p[1] == 0 && p[2] == 0 && p[3] == 0) {
            pos += 4;
        } else if (left >= 5 && p[0] == 0x1B && (p[1] == 0x28 || p[1] == 0x7C)) {
            pos += 5 + static_cast<size_t>(p[3] | (p[4] << 8));
            if (p[1] == 0x7C) {
                pos += sizeof(kv470::kFactoryTrailer);  // the printer-language factory rows end with it
            }
        } else if (left >= sizeof(kPacking) && std::memcmp(p, kPacking, sizeof(kPacking)) == 0) {
            pos += 27;
        } else if (left >= 9 && std::memcmp(p, "@QTL     ", 9) == 0) {
            pos += 11 + (left >= 11 ? static_cast<size_t>(p[9] | (p[10] << 8)) : 0);
        } else if (p[0] == 0x0C || p[0] == 0x0D || p[0] == 0x0A) {
            pos += 1;
        } else if (left >= 4 && p[0] >= 'A' && p[0] <= 'Z' && p[1] >= 'A' && p[1] <= 'Z') {
            const std::string name(reinterpret_cast<const char*>(p), 2);
            const size_t length = static_cast<size_t>(p[2] | (p[3] << 8));
            if (name == "VI") {
                r.present = true;
                r.bytes = Text(kPs);
                Append(r.bytes, "VI:");
                U16(r.bytes, 7);
                Append(r.bytes, s.firmware, 7);
                Append(r.bytes, ";\f");
            } else if (name == "ST") {
                r.present = true;
                r.bytes = Text(kPs);
                Append(r.bytes, "ST:10;\f");
            } else if (name == "JI") {
                r.present = true;
                r.bytes = Text(kPs);
                Append(r.bytes, "JI:");
                Append(r.bytes, Bytes(6, 0));
                Bytes doc(32, 0);
                std::memcpy(doc.data(), s.jobName, std::strlen(s.jobName) < 32 ? std::strlen(s.jobName) : 32);
                Append(r.bytes, Bytes(16, 0));
                Append(r.bytes, doc);
                Append(r.bytes, Bytes(16 + 1 + 12 + 4 + 12 + 4, 0));
                Append(r.bytes, ";\f");
            } else if (name == "CH" || name == "NC") {
                StartWork(s);
            } else if (name == "JS") {
                s.state = KVEMU_PRINTING;
            } else if (name == "JE") {
                s.state = KVEMU_IDLE;
                ++s.jobCounter;
            }
            pos += 4 + length;
        } else {
            break;  // bytes the printer does not understand end the stream
        }
    }
    if (r.present) {
        Refusals(r, Text("@BDC PS\r\n"));
    }
    return r;
}

}  // namespace

Bytes AsciiStatusReply(const PrinterState& s)
{
    std::string text = "@BDC ST\r\n";
    char item[16];
    std::snprintf(item, sizeof(item), "ST:%02X;", StateByte(s.state));
    text += item;
    if (s.state == KVEMU_ERROR) {
        std::snprintf(item, sizeof(item), "ER:%02X;", s.errorByte);
        text += item;
    }
    if (s.warningCount > 0) {
        text += "WR:";
        for (uint8_t i = 0; i < s.warningCount && i < 16; ++i) {
            std::snprintf(item, sizeof(item), i == 0 ? "%02X" : ",%02X", s.warnings[i]);
            text += item;
        }
        text += ";";
    }
    text += "IQ:";
    for (const KvEmuInk& i : s.ink) {
        std::snprintf(item, sizeof(item), "%02X", i.level > 100 ? 100 : i.level);
        text += item;
    }
    text += ";INK:";
    for (size_t k = 0; k < 6; ++k) {
        std::snprintf(item, sizeof(item), k == 0 ? "%02X%02X" : ",%02X%02X", s.ink[k].color, InkColorCode(s.ink[k].color));
        text += item;
    }
    text += ";";
    Bytes reply = Text(text.c_str());
    reply.push_back(0x0C);
    return reply;
}

Bytes StatusReply(const PrinterState& s, bool driverFields)
{
    Bytes body;
    auto field = [&body](uint8_t header, const Bytes& value) {
        body.push_back(header);
        body.push_back(static_cast<uint8_t>(value.size()));
        Append(body, value);
    };
    field(0x01, {StateByte(s.state)});
    if (s.state == KVEMU_ERROR) {
        field(0x02, {s.errorByte});
    }
    if (s.warningCount > 0) {
        field(0x04, Bytes(s.warnings, s.warnings + (s.warningCount < 16 ? s.warningCount : 16)));
    }
    field(0x0D, {s.tankLetter});
    if (s.rcFieldOff == 0) field(0x0E, {s.replaceFlags, 0x00});
    // Entries: cartridge code (the colour byte machine control reads), colour code, per cent or
    // state letter, and the level.
    Bytes ink = {0x04};
    for (const KvEmuInk& i : s.ink) {
        ink.insert(ink.end(), {i.color, InkColorCode(i.color), i.letter, i.level});
    }
    field(0x0F, ink);
    if (s.jobName[0] != 0) {  // the job printing now, or the last one printed
        Bytes job = {0x01};
        for (int shift = 0; shift < 32; shift += 8) job.push_back(static_cast<uint8_t>(s.jobId >> shift));  // little-endian
        if (s.jobState != 0) job.push_back(static_cast<uint8_t>(s.jobState));
        Append(job, s.jobName, std::strlen(s.jobName) < 40 ? std::strlen(s.jobName) : 40);
        field(0x19, job);
    }
    const bool logo = s.logoField == 1 || (s.logoField == 0 && (s.nonGenuineBits != 0 || s.refilledBits != 0));
    if (logo) {
        Bytes marks;
        U16(marks, s.nonGenuineBits);
        U16(marks, s.refilledBits);
        field(0x24, marks);
    }
    if (s.serviceCode != 0) {
        Bytes service;
        U16(service, s.serviceCode);
        Append(service, Bytes(4, 0));
        field(0x25, service);
    }
    // The job alerts' fields, once set, in every form (the driver form's fixed ones give way).
    const bool setBody = (s.jobFieldsSet & 0x1) != 0, setPath = (s.jobFieldsSet & 0x2) != 0,
               setInkSet = (s.jobFieldsSet & 0x4) != 0;
    const uint8_t pathDetail = static_cast<uint8_t>(s.pathDetail & 0xFF);
    if (setPath) field(0x06, {s.pathByte, pathDetail});
    if (setInkSet) field(0x27, {s.inkSetByte});
    if (setBody) field(0x28, {s.bodyByte, 0x10, 0x00, 0x00});
    if (driverFields) {
        // The fields the driver's status functions keep besides machine control's (their values
        // fixed for the KV470): paper path, device record (kind 3), cartridge values (head byte,
        // one byte per ink, the trailing value), three-byte values, bin text, the byte lists and
        // byte fields 0x15 to 0x39, a record 0x20 without a high-precision id.
        if (!setPath) field(0x06, {0x01, pathDetail});
        field(0x0A, {0x03, 0x01, 0x20, 0x02, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00});
        Bytes cartridge = {0x01};
        for (const KvEmuInk& i : s.ink) cartridge.push_back(i.level);
        cartridge.push_back(0x05);
        field(0x0B, cartridge);
        field(0x10, {0x10, 0x27, 0x00, 0xA0, 0x86, 0x01});
        field(0x12, Text("ROLL"));
        field(0x15, {0x02, 0x00});
        // The unit fields, each only once a test set it (the KV470 has no stacker, no page
        // positioner and no head thermometer of its own).
        for (const auto& unit : {std::pair<uint8_t, uint32_t>{0x18, s.outputField}, {0x1C, s.temperatureField},
                                 {0x1D, s.remainingField}})
            if ((unit.second & 0x100) != 0) field(unit.first, {static_cast<uint8_t>(unit.second & 0xFF)});
        if ((s.duplexField & 0x100) != 0) field(0x44, {static_cast<uint8_t>(s.duplexField & 0xFF)});
        // The channel the printer takes remote commands on: 4, the one its timers are read over.
        if (s.channelField == 0) field(0x45, {0x04});
        else if ((s.channelField & 0x100) != 0) field(0x45, {static_cast<uint8_t>(s.channelField & 0xFF)});
        // The head record: one byte, the printer's head ID (0 for the emulated KV470's head, which
        // needs no row adjustment), unless a test set another ID or left the field out.
        if (s.printerIdField == 0) field(0x1B, {kKv470HeadId});
        else if ((s.printerIdField & 0x100) != 0) field(0x1B, {static_cast<uint8_t>(s.printerIdField & 0xFF)});
        field(0x20, {0x00, 0x00});
        if (!logo && s.logoField != 2) field(0x24, {0x00, 0x00, 0x00, 0x00});  // else the marks above
        if (!setInkSet) field(0x27, {0x00});
        if (!setBody) field(0x28, {0x00, 0x10, 0x00, 0x00});
        field(0x29, {0x00});
        field(0x2A, {0x00});
        field(0x31, {0x01});
        field(0x39, {0x00});
    }
    field(0x1F, Bytes(s.serial, s.serial + 10));
    Bytes remain = {0x00};
    U16(remain, s.paperRemain);
    field(0x21, remain);
    Bytes width;
    U16(width, s.paperWidth);
    field(0x2C, width);
    // The loaded paper: a printer media (kind 1), its media number, the source it is loaded in.
    field(0x2D, {0x01, s.paperKind, s.paperSource});
    Bytes counter;
    U16(counter, s.jobCounter);
    U16(counter, s.jobCounter);  // the printed-job number the station follows
    field(0x34, counter);

    Bytes reply = Text("@BDC ST2\r\n");
    U16(reply, static_cast<uint32_t>(body.size()));
    Append(reply, body);
    Append(reply, ";\f");
    return reply;
}

void StartWork(PrinterState& s)
{
    ++s.nozzleCommands;
    if (s.workPolls == 0) return;
    s.state = KVEMU_CLEANING;
    s.workLeft = s.workPolls;
    s.workKind = 1;
}

// A job that is a firmware image: a good one makes the printer busy writing it for the work
// polls (at least one status request), then it restarts (its channels are gone for a few
// exchanges) and comes back idle with the image's version. A refused one (damaged, or the
// printer set to refuse) leaves version and settings as they were: the printer reports an error
// for a few status requests, connected, then is idle again.
constexpr uint32_t kRefusedErrorPolls = 3;
constexpr uint32_t kRestartExchanges = 3;
constexpr uint8_t kFirmwareErrorByte = 0x00;  // fatal: the image could not be written

void TakeFirmwareImage(PrinterState& s)
{
    const firmware::ImageCheck check = firmware::FinishReader(s.firmwareReader);
    s.firmwareLastCheck = static_cast<uint32_t>(check) + 1;
    std::memset(s.pendingJob, 0, sizeof(s.pendingJob));
    if (check == firmware::ImageCheck::Good && s.firmwareRefuse == 0) {
        ++s.firmwareTaken;
        std::memcpy(s.firmwarePending, s.firmwareReader.version, sizeof(s.firmwarePending));
        s.state = KVEMU_BUSY;
        s.workLeft = s.workPolls > 0 ? s.workPolls : 1;
        s.workKind = 3;
    } else {
        ++s.firmwareRefused;
        s.state = KVEMU_ERROR;
        s.errorByte = kFirmwareErrorByte;
        s.workLeft = kRefusedErrorPolls;
        s.workKind = 5;
    }
    firmware::ResetReader(s.firmwareReader);
}

void PrintPendingJob(PrinterState& s)
{
    if (firmware::LooksLikeImage(s.firmwareReader)) {
        TakeFirmwareImage(s);
        return;
    }
    firmware::ResetReader(s.firmwareReader);
    std::memcpy(s.jobName, s.pendingJob, sizeof(s.jobName));
    std::memset(s.pendingJob, 0, sizeof(s.pendingJob));
    s.jobId = s.pendingJobId;
    s.pendingJobId = 0;
    if (s.workPolls == 0) {
        ++s.jobCounter;
        return;
    }
    s.state = KVEMU_PRINTING;
    s.workLeft = s.workPolls;
    s.workKind = 2;
}

void TickWork(PrinterState& s)
{
    if (s.workKind == 3 && s.workLeft == 0) {
        // Written: the printer restarts. The next library calls find it gone (this exchange's
        // reply among them); the first status request after that finds the new version.
        Fault restart{KVEMU_FAULT_DISCONNECTED, kRestartExchanges, 0, 0, 0};
        if (s.faultCount < kMaxFaults) s.faults[s.faultCount++] = restart;
        s.workKind = 4;
        return;
    }
    if (s.workKind == 4) {
        std::memcpy(s.firmware, s.firmwarePending, 7);
        s.state = KVEMU_IDLE;
        s.workKind = 0;
        return;
    }
    if (s.workKind == 5 && s.workLeft == 0) {
        s.errorByte = 0x00;
        s.state = KVEMU_IDLE;
        s.workKind = 0;
        return;
    }
    if (s.workKind != 0 && s.workLeft == 0) {
        if (s.workKind == 2) ++s.jobCounter;
        s.state = KVEMU_IDLE;
        s.workKind = 0;
    }
    if (s.workLeft > 0) --s.workLeft;
}

Reply Answer(PrinterState& state, uint32_t channelKind, const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0) {
        return Reply();
    }
    if (channelKind == KVEMU_CHANNEL_D4) {
        if (size >= 2 && data[0] == '|' && data[1] == '|') {
            return FactoryCommand(state, data, size);
        }
        return D4Command(state, data, size);
    }
    return RemoteStream(state, data, size);
}

}  // namespace kv470emu
