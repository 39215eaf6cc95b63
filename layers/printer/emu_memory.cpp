/*
 * Keeps each emulated printer's machine memory in a mapped file that several processes can share,
 * and moves received documents through its ten job slots. WithMemory takes the printer's mutex,
 * gets the view from OpenMemory and runs the caller's function on it; a file without the expected
 * magic and size is first filled with defaults. Documents enter at slot 0 through ReceivePage or
 * ReceiveDocument, and TickDocuments then advances them one step per status request. The document
 * functions take no lock themselves, so their caller must hold the printer's mutex.
 */
#include "layers/printer/emu_memory.h"

#include <windows.h>

#include "layers/printer/emu_state_file.h"
#include "platform/handles.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace kv470emu {
namespace {

std::wstring SafeName(const char* printer)
{
    std::wstring wide;
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9. A null name gives an empty string.
    for (const char* p = printer; p && *p; ++p) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return SafeStateName(wide);
}

// Guards only the table of views in this process; the mapped contents are under the printer's
// mutex.
std::mutex g_lock;
std::map<std::wstring, kv::platform::UniqueView>& Views()
{
    // Entries are never removed, so a pointer from OpenMemory stays valid for the life of the
    // process.
    static auto* views = new std::map<std::wstring, kv::platform::UniqueView>();  // kept until the process ends
    return *views;
}

void Hex(char* out, size_t capacity, const uint8_t* bytes, size_t n)
{
    static const char* d = "0123456789ABCDEF";
    size_t k = 0;
    // Stops while there is still room for a pair and the terminator, so the text holds whole bytes
    // only. Capacity must be at least 1.
    for (size_t i = 0; i < n && k + 2 < capacity; ++i) {
        out[k++] = d[bytes[i] >> 4];
        out[k++] = d[bytes[i] & 15];
    }
    out[k] = '\0';
}

// Adds 16 hex digits for a seed that is not negative. Code 0x1029 with seed 41 gives
// "2910061A0C0E1129": 41 % 7 is 06, the day is 41 % 28 + 1 = 14 (0E), the hour 17 (11) and the
// minute 41 (29).
void Record(std::string& page, uint16_t code, int seed)
{
    char text[20];
    // Code (least significant byte first), then a detail byte and year - 2000, month, day, hour, minute.
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X%02X%02X", code & 0xFF, code >> 8, seed % 7, 26, 12,
                  (seed % 28) + 1, seed % 24, seed % 60);
    page += text;
}

void Page(char* out, int records, int seed)
{
    std::string page;
    for (int i = 0; i < records; ++i) Record(page, static_cast<uint16_t>(0x1000 + seed + i), seed + i);
    // A page holds 512 / 16 = 32 records; more would be cut off here.
    std::snprintf(out, kHistoryText + 1, "%s", page.c_str());
}

// Each length counts its own four bytes, so it must be at least 4, and the caller must see that
// the sum fits the area. Lengths 100, 50 and 700 put blocks at 0, 100 and 150 and leave size at
// 850.
void Chain(uint8_t* area, uint32_t& size, const uint32_t* lengths, int count, uint8_t seed)
{
    size = 0;
    for (int b = 0; b < count; ++b) {
        const uint32_t l = lengths[b];
        std::memcpy(area + size, &l, 4);
        for (uint32_t i = 4; i < l; ++i) area[size + i] = static_cast<uint8_t>(seed + b * 31 + i);
        size += l;
    }
}

}  // namespace

void SetMemoryDefaults(MachineMemory& m)
{
    // Whatever is not set below starts at zero, so no slot is followed and no NVRAM byte is stuck.
    std::memset(&m, 0, sizeof(m));
    // OpenMemory checks these two fields to decide whether a file already holds usable memory.
    m.magic = kMemoryMagic;
    m.size = sizeof(MachineMemory);
    for (uint32_t i = 0; i < kNvramSize; ++i) m.nvram[i] = static_cast<uint8_t>(i * 7 + 3);
    static const uint32_t brs[] = {100, 50, 700};
    Chain(m.brs, m.brsSize, brs, 3, 0x10);
    m.brsPieceSize = 512;
    static const uint32_t cb[] = {100, 300};
    Chain(m.cb, m.cbSize, cb, 2, 0x40);

    const char* texts[6] = {"QNTRA", "QTL,REMOTE1", "KV470", "PRINTER", "KV470 large-format photo printer", "01"};
    for (int i = 0; i < 6; ++i) std::snprintf(m.deviceId[i], sizeof(m.deviceId[i]), "%s", texts[i]);
    const char serial[] = "KV47000001";
    Hex(m.serialText, sizeof(m.serialText), reinterpret_cast<const uint8_t*>(serial), 10);
    const char usb[] = "KV47000001SERIAL01";
    // The text's ASCII bytes are what gets written in hex, so "K" becomes "4B" and 18 bytes become
    // 36 digits.
    Hex(m.usbIdText, sizeof(m.usbIdText), reinterpret_cast<const uint8_t*>(usb), 18);
    m.totalPrint = 0x2710;
    const uint8_t cutter[7] = {0x07, 0xE8, 12, 31, 23, 59, 58};
    const uint8_t clock[7] = {0x07, 0xEA, 12, 19, 3, 0, 0};
    std::memcpy(m.cutter, cutter, 7);
    std::memcpy(m.clock, clock, 7);
    m.nozzleCheckOn = 1;
    m.eco = 0x0F;
    m.buzzerOn = 1;

    // The chips differ only in PDY and IC1: the first has 18 and 3412, the last 1D and 3912.
    for (int s = 0; s < 6; ++s) {
        std::snprintf(m.chip[s], sizeof(m.chip[s]),
                      "03;IQT:01;PDY:%02X;PDM:06;STY:25;STM:07;STD:01;EDY:27;EDM:06;EDD:30;IC1:%02X12;IC2:0000;IK:0064;"
                      "TOV:00;TVU:00;VIQ:0000;UIQ:0000;ERC:0000000000000000;SID:000000000000000000;LOG:NORDA;",
                      0x18 + s, 0x34 + s);
    }
    std::snprintf(m.tcodes, sizeof(m.tcodes), "T4701,T4702,T4703,T4704,T4705,T4706");
    std::snprintf(m.colors, sizeof(m.colors), "FF0000,00FF00,0000FF,FFFF00,00FFFF,FF00FF");

    // Records per page, the second page being empty. Seeds 40 apart keep the codes of different
    // pages from overlapping, as no page has more than 25 records.
    const int normal[4] = {3, 0, 25, 20};
    for (int p = 0; p < 4; ++p) Page(m.historyNormal[p], normal[p], p * 40);
    Page(m.historyFatal, 3, 200);
    const char* groups[6] = {"000", "000", "000", "000", "000", "00"};  // every row fires
    for (int i = 0; i < 6; ++i) std::snprintf(m.nozzleGroups[i], sizeof(m.nozzleGroups[i]), "%s", groups[i]);
    m.paperRemain[0] = 0x1A;
    m.paperRemain[1] = 0xFF;
    m.paperRemain[2] = 0x1234;
    m.paperRemain[3] = 0x0064;
    for (int e = 0; e < 10; ++e) {
        m.mediaTable[e][0] = e < 5 ? static_cast<uint8_t>(e) : 0xFF;
        // The largest value, 9 * 16 + 111, is 255, so nothing wraps.
        for (int i = 1; i < 112; ++i) m.mediaTable[e][i] = static_cast<uint8_t>(e * 16 + i);
    }
    m.heaterByte = 0;
    for (int j = 0; j < 3; ++j) {
        m.jobPresent[j] = 1;
        uint8_t* b = m.jobInfo[j];
        b[0] = 0x01;
        b[2] = 0x00;
        b[3] = static_cast<uint8_t>(j + 1);
        b[4] = 2;
        // Byte 5 is the job state plus one: the first job is completed, the other two are
        // printing. They stay so, because their docFollowed is 0 and TickDocuments passes over
        // them.
        b[5] = static_cast<uint8_t>(j == 0 ? 3 : 2);
        std::memset(b + 6, ' ', 16);
        std::snprintf(reinterpret_cast<char*>(b + 22), 32, "job%d.tif", j + 1);
        std::memcpy(b + 54, "STATION", 7);
        b[86] = static_cast<uint8_t>(j + 1);
        const uint8_t start[6] = {26, 12, 19, 3, static_cast<uint8_t>(j), 0};
        std::memcpy(b + 87, start, 6);
        // Bytes 87 to 92 hold the start time and 93 to 98 the end time, equal here.
        std::memcpy(b + 93, start, 6);
        b[102] = 1;
    }
    m.nextDocJobId = 100;
    m.docEndState = 2;
    m.docPictureCount = -1;
    m.docPrintingPolls = 1;
    m.printWhileSpooling = 0;
    m.sleepTime = m.periodicNozzleCheck = m.nozzleCheckNotPermitted = m.startupCleaning = m.buzzer = m.aid = -1;
    m.heaterOff = -1;
    m.powerOffTimer = 480;
    m.sleepTimer = 900;
}

namespace {

// Slot 0 for a new document (the older ones move down), pending, with its picture count.
void TakeFirstSlot(MachineMemory& m, const char* documentName, uint32_t pictures)
{
    // All the per-slot arrays must move together, or a record would be paired with another
    // document's progress; a new per-slot array needs its own move here. Slot 9 falls out, even if
    // its document was still being followed.
    std::memmove(m.jobInfo[1], m.jobInfo[0], sizeof(m.jobInfo[0]) * 9);
    std::memmove(m.jobPresent + 1, m.jobPresent, 9);
    std::memmove(m.docFollowed + 1, m.docFollowed, 9);
    std::memmove(m.docPollsLeft + 1, m.docPollsLeft, sizeof(m.docPollsLeft[0]) * 9);
    std::memmove(m.docByPage + 1, m.docByPage, 9);
    std::memmove(m.docOpen + 1, m.docOpen, 9);
    std::memmove(m.docPagesIn + 1, m.docPagesIn, sizeof(m.docPagesIn[0]) * 9);
    std::memmove(m.docPagesPrinted + 1, m.docPagesPrinted, sizeof(m.docPagesPrinted[0]) * 9);
    uint8_t* b = m.jobInfo[0];
    std::memset(b, 0, sizeof(m.jobInfo[0]));
    // The id is stored high byte first, so 300 becomes 1 and 44. The 16-bit counter goes from
    // 65535 back to 0.
    const uint16_t id = m.nextDocJobId++;
    b[0] = 0x01;
    b[2] = static_cast<uint8_t>(id >> 8);
    b[3] = static_cast<uint8_t>(id);
    b[4] = 2;
    b[5] = 1;  // pending
    std::memset(b + 6, ' ', 16);
    // A name of 32 characters or more fills the field without a terminator, so readers must limit
    // themselves to 32 bytes. A null name leaves it zero.
    if (documentName) std::strncpy(reinterpret_cast<char*>(b + 22), documentName, 32);
    std::memcpy(b + 54, "STATION", 7);
    SYSTEMTIME now{};
    // The start time is in UTC. The end time stays zero until EndDocument.
    GetSystemTime(&now);
    const uint8_t start[6] = {static_cast<uint8_t>(now.wYear % 100), static_cast<uint8_t>(now.wMonth),
                              static_cast<uint8_t>(now.wDay), static_cast<uint8_t>(now.wHour),
                              static_cast<uint8_t>(now.wMinute), static_cast<uint8_t>(now.wSecond)};
    std::memcpy(b + 87, start, 6);
    // High byte first; only the low 16 bits of the count are kept.
    b[101] = static_cast<uint8_t>(pictures >> 8);
    b[102] = static_cast<uint8_t>(pictures);
    m.jobPresent[0] = 1;
    m.docFollowed[0] = 1;
    m.docPollsLeft[0] = 0;
    m.docByPage[0] = 0;
    m.docOpen[0] = 0;
    m.docPagesIn[0] = 0;
    m.docPagesPrinted[0] = 0;
}

// Names that agree in their first 32 characters count as the same document, since the record keeps
// no more. A null name matches nothing.
bool IsDocument(const uint8_t* record, const char* documentName)
{
    char name[33] = {};
    std::memcpy(name, record + 22, 32);
    return documentName != nullptr && std::strncmp(name, documentName, 32) == 0;
}

void SetPictures(uint8_t* record, uint32_t pictures)
{
    record[101] = static_cast<uint8_t>(pictures >> 8);
    record[102] = static_cast<uint8_t>(pictures);
}

void EndDocument(MachineMemory& m, int i)
{
    m.docFollowed[i] = 0;
    // Completed, 2 in docEndState, is stored as 3. The end time is then copied from the start
    // time, and clearing docFollowed keeps later ticks away from the slot.
    m.jobInfo[i][5] = static_cast<uint8_t>(m.docEndState + 1);
    std::memcpy(m.jobInfo[i] + 93, m.jobInfo[i] + 87, 6);
}

void ReportPrinted(MachineMemory& m, PrinterState& state, int i)
{
    // Clearing first removes the rest of a longer earlier name.
    std::memset(state.jobName, 0, sizeof(state.jobName));
    std::memcpy(state.jobName, m.jobInfo[i] + 22, 32);
    ++state.jobCounter;
}

}  // namespace

void ReceiveDocument(MachineMemory& m, const char* documentName, uint32_t pages)
{
    // Slots are searched from the newest, as other documents may have arrived since and moved this
    // one down. The given page total replaces the number counted by ReceivePage, and TickDocuments
    // ends the document once that many are printed.
    for (int i = 0; i < 10; ++i) {
        if (m.docByPage[i] && m.docOpen[i] && IsDocument(m.jobInfo[i], documentName)) {
            m.docOpen[i] = 0;
            m.docPagesIn[i] = pages;
            return;
        }
    }
    // A picture count set for new documents wins over the real number of pages.
    TakeFirstSlot(m, documentName, m.docPictureCount >= 0 ? static_cast<uint32_t>(m.docPictureCount) : pages);
}

void ReceivePage(MachineMemory& m, const char* documentName)
{
    if (!m.printWhileSpooling) return;
    // Only slot 0 can take further pages; a page of any other document opens a new slot.
    if (m.docByPage[0] && m.docOpen[0] && IsDocument(m.jobInfo[0], documentName)) {
        ++m.docPagesIn[0];
        return;
    }
    TakeFirstSlot(m, documentName, 0);
    // These come after TakeFirstSlot, which clears them for a document that arrives whole.
    m.docByPage[0] = 1;
    m.docOpen[0] = 1;
    m.docPagesIn[0] = 1;
}

// Each slot moves at most one step per call. With docPrintingPolls 1, a whole document is printing
// after the first call and ended after the second. One that came as two pages is printing, then
// shows one picture, then two, and ends on the fourth call if it has been closed by then.
void TickDocuments(MachineMemory& m, PrinterState& state)
{
    for (int i = 0; i < 10; ++i) {
        if (m.docFollowed[i] == 1) {
            if (m.docEndState < 0) continue;  // never starts
            m.docFollowed[i] = 2;
            m.jobInfo[i][5] = 2;  // printing
            m.docPollsLeft[i] = m.docPrintingPolls;
        } else if (m.docFollowed[i] == 2) {
            // A count of 3 waits through two calls and acts on the third; 0 and 1 both act on the
            // next call.
            if (m.docPollsLeft[i] > 0) --m.docPollsLeft[i];
            if (m.docPollsLeft[i] > 0) continue;
            // The last printed job is updated only when documents end as completed and no fixed
            // picture count is set.
            const bool reported = m.docEndState == 2 && m.docPictureCount < 0;
            if (!m.docByPage[i]) {
                EndDocument(m, i);
                if (reported) ReportPrinted(m, state, i);
            } else if (m.docPagesPrinted[i] < m.docPagesIn[i]) {
                // One picture, reported as printed; the next after the printing polls again.
                SetPictures(m.jobInfo[i], ++m.docPagesPrinted[i]);
                if (reported) ReportPrinted(m, state, i);
                m.docPollsLeft[i] = m.docPrintingPolls;
            } else if (!m.docOpen[i]) {
                // A fixed count replaces the running one at the very end. The document is not
                // reported again here, since each picture already was. While it is still open with
                // all its pages printed, no branch applies and it goes on printing.
                if (m.docPictureCount >= 0) SetPictures(m.jobInfo[i], static_cast<uint32_t>(m.docPictureCount));
                EndDocument(m, i);
            }
        }
    }
}

// The caller must hold the printer's mutex, because a first opening may write the defaults into
// memory that other processes share.
MachineMemory* OpenMemory(const char* printer)
{
    const std::wstring name = SafeName(printer);
    // Held through the whole opening, so two threads cannot both map the same printer.
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = Views().find(name);
    if (found != Views().end()) return found->second.as<MachineMemory>();
    const std::wstring folder = StateFolder();
    // The result is ignored because the folder usually exists already; if it could not be made,
    // opening the file below fails.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name + L".memory";
    kv::platform::UniqueView view;
    {
        // The file is created when absent, and the sharing flags let other processes open it at
        // the same time. Mapping it at the struct's size lengthens a shorter file.
        kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return nullptr;
        kv::platform::UniqueHandle mapping(
            CreateFileMappingW(file.get(), nullptr, PAGE_READWRITE, 0, sizeof(MachineMemory), nullptr));
        if (!mapping) return nullptr;
        // The view keeps the mapping once its handles are closed.
        view.reset(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(MachineMemory)));
    }
    if (!view) return nullptr;
    MachineMemory* memory = view.as<MachineMemory>();
    // A change in the size of MachineMemory therefore discards what older files hold, while a
    // change of layout that keeps the size goes unnoticed.
    if (memory->magic != kMemoryMagic || memory->size != sizeof(MachineMemory)) SetMemoryDefaults(*memory);
    // Only a successful opening is remembered, so a failed one is tried again on the next call.
    Views().emplace(name, std::move(view));
    return memory;
}

bool WithMemory(const char* printer, const std::function<void(MachineMemory&)>& fn)
{
    // The mutex is held until fn returns, and OpenMemory takes g_lock inside it; other code should
    // keep that order. When the result is false, fn has not run.
    PrinterAccess access(printer);  // the printer's mutex
    if (!access.Ok()) return false;
    MachineMemory* memory = OpenMemory(printer);
    if (memory == nullptr) return false;
    fn(*memory);
    return true;
}

bool SetMemoryIdentity(const char* printer, const uint8_t* serial10, const uint8_t* usb18)
{
    return WithMemory(printer, [&](MachineMemory& m) {
        // The arguments must point to at least 10 and 18 bytes; their 20 and 36 digits fit the two
        // fields with a terminator.
        Hex(m.serialText, sizeof(m.serialText), serial10, 10);
        Hex(m.usbIdText, sizeof(m.usbIdText), usb18, 18);
    });
}

bool ResetMemory(const char* printer)
{
    // Everything goes back, including the identity set by SetMemoryIdentity, the document slots
    // and the job id counter.
    return WithMemory(printer, [](MachineMemory& m) { SetMemoryDefaults(m); });
}

}  // namespace kv470emu
