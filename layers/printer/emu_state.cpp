/*
 * Keeps each emulated printer's PrinterState in a file mapped into memory, so that processes share
 * it and it outlasts them, with a named mutex to let one in at a time. The PrinterAccess
 * constructor finds or opens the printer's objects in a per-process cache, waits for the mutex and
 * resets a state whose header does not match; the destructor gives the mutex back. TakeFault and
 * LogCommand use the state under that mutex and need a constructor that succeeded.
 */
#include "layers/printer/emu_state.h"

#include "layers/printer/emu_state_file.h"

#include "platform/handles.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace kv470emu {

namespace {
std::wstring Widen(const char* text)
{
    // A null text gives an empty name. Going through unsigned char keeps bytes from 0x80 up within
    // 0x80 to 0xFF, where a signed char would be sign-extended.
    std::wstring out;
    for (const char* p = text; p && *p; ++p) {
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    }
    return out;
}

// The printer name made safe for a file and an object name.
std::wstring SafeName(const char* printer) { return SafeStateName(Widen(printer)); }
}  // namespace

void SetDefaults(PrinterState& s)
{
    // Wipes pending faults and the command log too; the header fields set next make PrinterAccess
    // accept the state from then on.
    std::memset(&s, 0, sizeof(s));
    s.magic = kStateMagic;
    s.version = kStateVersion;
    s.size = sizeof(PrinterState);
    s.state = KVEMU_IDLE;
    s.errorByte = 0x00;
    // A ready printer: every cartridge reports its level (full) in the place of a state letter,
    // and the maintenance box its remaining capacity in per cent.
    s.tankLetter = kDefaultTankLevel;
    static const uint8_t colors[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
    for (int i = 0; i < 6; ++i) {
        s.ink[i] = KvEmuInk{colors[i], kDefaultInkLevel, kDefaultInkLevel};
    }
    s.paperWidth = 3000;
    s.paperKind = 1;
    s.paperSource = 3;
    s.paperRemain = 1500;
    std::memcpy(s.serial, "KV47000001", 10);
    std::memcpy(s.firmware, "KV10.00", 7);
}

namespace {
// Each printer's objects are opened once per process and kept: opening a mapping per call
// would make every exchange slow.
struct OpenPrinter {
    kv::platform::UniqueHandle mutex;
    kv::platform::UniqueHandle file;
    kv::platform::UniqueHandle mapping;
    kv::platform::UniqueView state;
};

bool OpenObjects(const std::wstring& name, OpenPrinter& out)
{
    out.mutex.reset(CreateMutexW(nullptr, FALSE, (L"Local\\KV470Emu_" + name).c_str()));
    if (!out.mutex) {
        return false;
    }
    const std::wstring folder = StateFolder();
    // The result is not needed: the call also fails when the folder exists, and a folder really
    // missing shows when the file is opened.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name + L".state";  // StateFile(printer)
    out.file.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.file) {
        return false;
    }
    // Enlarges a new or shorter file to the size of PrinterState; the constructor's header check
    // then sees to the defaults.
    out.mapping.reset(CreateFileMappingW(out.file.get(), nullptr, PAGE_READWRITE, 0, sizeof(PrinterState), nullptr));
    if (!out.mapping) {
        return false;
    }
    out.state.reset(MapViewOfFile(out.mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(PrinterState)));
    return static_cast<bool>(out.state);
}

std::mutex g_cacheLock;
std::map<std::wstring, OpenPrinter>& Cache()
{
    static auto* cache = new std::map<std::wstring, OpenPrinter>();  // kept until the process ends
    return *cache;
}
}  // namespace

PrinterAccess::PrinterAccess(const char* printer)
{
    const std::wstring name = SafeName(printer);
    HANDLE mutex = nullptr;
    PrinterState* state = nullptr;
    {
        // The lock covers the cache only, not the wait below, so a printer held for long does not
        // stop threads that use another. mutex and state stay valid after it because entries are
        // not removed.
        std::lock_guard<std::mutex> lock(g_cacheLock);
        auto found = Cache().find(name);
        if (found == Cache().end()) {
            OpenPrinter opened;
            if (!OpenObjects(name, opened)) {
                return;
            }
            found = Cache().emplace(name, std::move(opened)).first;
        }
        mutex = found->second.mutex.get();
        state = found->second.state.as<PrinterState>();
    }
    const DWORD wait = WaitForSingleObject(mutex, 30000);
    // An abandoned mutex, whose owner ended without releasing it, is owned after the wait as well.
    // m_mutex is set only below, so a wait that failed leaves nothing to release.
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        return;
    }
    m_mutex = mutex;
    m_state = state;
    if (m_state->magic != kStateMagic || m_state->version != kStateVersion || m_state->size != sizeof(PrinterState)) {
        SetDefaults(*m_state);
    }
}

PrinterAccess::~PrinterAccess()
{
    if (m_mutex != nullptr) {
        ReleaseMutex(m_mutex);
    }
}

// Takes the first match; channelKind 0 in a fault and function 0 in the call match anything. A
// fault with remaining 1 is used up and removed, the later ones closing up in order; one with
// remaining 0 stays for good.
bool PrinterAccess::TakeFault(uint32_t kind, uint32_t channelKind, Fault& out, uint32_t function)
{
    PrinterState& s = *m_state;
    for (uint32_t i = 0; i < s.faultCount && i < kMaxFaults; ++i) {
        Fault& f = s.faults[i];
        if (f.kind != kind || (f.channelKind != 0 && f.channelKind != channelKind) ||
            (function != 0 && f.function != function)) {
            continue;
        }
        out = f;
        if (f.remaining != 0 && --f.remaining == 0) {
            std::memmove(&s.faults[i], &s.faults[i + 1], (s.faultCount - i - 1) * sizeof(Fault));
            --s.faultCount;
        }
        return true;
    }
    return false;
}

void PrinterAccess::LogCommand(uint32_t channelKind, uint32_t via, const uint8_t* data, uint32_t size)
{
    // A ring: after kLogEntries commands the oldest entry is overwritten, while commandCount goes
    // on counting. size keeps the command's full length even when bytes holds only its beginning.
    KvEmuCommand& entry = m_state->log[m_state->commandCount % kLogEntries];
    entry.channelKind = channelKind;
    entry.via = via;
    entry.size = size;
    const uint32_t copy = size < sizeof(entry.bytes) ? size : static_cast<uint32_t>(sizeof(entry.bytes));
    if (copy > 0) {
        std::memcpy(entry.bytes, data, copy);
    }
    ++m_state->commandCount;
}

}  // namespace kv470emu
