/*
 * Serves the driver's settings engine with what only Windows can tell it: spooler queue records
 * and printer data, module resources, locale and code-page answers, colour profiles, and the
 * answers of optional helper libraries. The host has no fields, so calls need no order among
 * themselves and each method opens what it needs for itself. Most variable-sized answers are
 * fetched in two steps, a first call for the size and a second to fill a buffer of that size.
 * Results are copied into the caller's objects before the buffer or module behind them goes away.
 * Failure comes back as false, empty text, -1 or a Win32 error code, depending on the method.
 */
#include "driver/ui/engine/Win32EngineHost.h"

#include <windows.h>
#include <icm.h>
#include <objbase.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/commonutility/Oakridge.h"
#include "driver/ui/modeldata/StatusMonitorInfo.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {
// Copies code unit by code unit: wchar_t is 16 bits on Windows, so surrogate pairs pass through
// unchanged.
std::wstring W(const Text& t) { return std::wstring(t.begin(), t.end()); }
// The caller's buffer for the utility library's print-manager path: 1024 wide characters.
constexpr std::size_t kPrintManagerTextChars = 1024;
// A null pointer gives empty text, which matters for spooler records, whose string fields may be
// null. Copying stops at the first zero character.
Text T(const wchar_t* w) {
    Text t;
    if (w)
        while (*w) t.push_back(static_cast<char16_t>(*w++));
    return t;
}
}  // namespace

bool Win32EngineHost::GetPrinterInfo(PrinterHandle printer, PrinterInfo& info) {
    DWORD needed = 0;
    // This call is expected to fail for lack of room; only the size it reports counts. A bad
    // handle leaves the size at 0 and ends the query.
    GetPrinterW(static_cast<HANDLE>(printer), 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(static_cast<HANDLE>(printer), 2, buffer.data(), needed, &needed)) return false;
    // The record's strings and DEVMODE lie in this same buffer, so they must be copied out before
    // the method returns.
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    info.printerName = T(p2->pPrinterName);
    info.driverName = T(p2->pDriverName);
    info.devMode.clear();
    if (p2->pDevMode) {
        const auto* dm = reinterpret_cast<const std::uint8_t*>(p2->pDevMode);
        // The whole DEVMODE is the public part plus the driver's private bytes behind it. With
        // dmSize 220 and dmDriverExtra 1000 that is 1220 bytes; if only 1100 remain in the buffer,
        // 1100 are copied.
        const std::size_t size = std::size_t(p2->pDevMode->dmSize) + p2->pDevMode->dmDriverExtra;
        // The spooler's copy lies inside the buffer it filled: never read past it.
        const std::size_t room = buffer.data() + buffer.size() - dm;
        if (dm >= buffer.data() && dm < buffer.data() + buffer.size()) info.devMode.assign(dm, dm + (size < room ? size : room));
    }
    // A queue without a DEVMODE is still a success: the caller gets the names and an empty
    // devMode.
    return true;
}

// Returns 0 or the Win32 error code. The type is written only on success, while data may already
// have been resized when the second query fails.
long Win32EngineHost::ReadPrinterData(PrinterHandle printer, const Text& value, std::uint32_t& type,
                                     std::vector<std::uint8_t>& data) {
    std::wstring name = W(value);
    DWORD t = 0, needed = 0;
    DWORD rc = GetPrinterDataW(static_cast<HANDLE>(printer), name.data(), &t, nullptr, 0, &needed);
    // ERROR_SUCCESS is accepted beside ERROR_MORE_DATA because a value of no bytes already fits
    // the empty buffer.
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return static_cast<long>(rc);
    data.assign(needed, 0);
    // If the value grew since the size was asked, this returns ERROR_MORE_DATA, which goes to the
    // caller without another try.
    rc = GetPrinterDataW(static_cast<HANDLE>(printer), name.data(), &t, data.data(), needed, &needed);
    if (rc != ERROR_SUCCESS) return static_cast<long>(rc);
    data.resize(needed);
    type = t;
    return 0;
}

long Win32EngineHost::WritePrinterData(PrinterHandle printer, const Text& value, std::uint32_t type,
                                     const std::uint8_t* data, std::size_t size) {
    std::wstring name = W(value);
    // The cast only satisfies the API's non-const parameter; the bytes are input. The Win32 code
    // is returned as it is, 0 meaning stored.
    return static_cast<long>(SetPrinterDataW(static_cast<HANDLE>(printer), name.data(), type,
                                             const_cast<LPBYTE>(data), static_cast<DWORD>(size)));
}

bool Win32EngineHost::WritePrinterDevMode(const Text& printerName, const std::uint8_t* devMode, std::size_t size) {
    std::wstring name = W(printerName);
    // Changing a level 2 record needs administrative access to the queue, so the method opens its
    // own handle by name. A user without that right gets false at the open.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    platform::UniquePrinter h;
    if (!devMode || !OpenPrinterW(name.data(), h.put(), &defaults)) return false;
    bool ok = false;
    DWORD needed = 0;
    GetPrinterW(h.get(), 2, nullptr, 0, &needed);
    if (needed) {
        std::vector<BYTE> buffer(needed);
        // The record takes a non-const pointer, so it gets a private copy, which has to live until
        // SetPrinterW has returned.
        std::vector<std::uint8_t> copy(devMode, devMode + size);
        if (GetPrinterW(h.get(), 2, buffer.data(), needed, &needed)) {
            // SetPrinterW replaces the whole level 2 record. Reading it first lets the port,
            // comment and other fields go back as they were, with only the DEVMODE exchanged.
            auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
            p2->pDevMode = reinterpret_cast<DEVMODEW*>(copy.data());
            p2->pSecurityDescriptor = nullptr;  // the security stays as it is
            ok = SetPrinterW(h.get(), 2, buffer.data(), 0) != 0;
        }
    }
    return ok;
}

bool Win32EngineHost::LoadResourceData(const Text& module, std::uint32_t type, std::uint32_t id,
                                       std::vector<std::uint8_t>& data) {
    const std::wstring path = W(module);
    // Mapped as data only: the module's entry point does not run and its imports are not resolved.
    const platform::UniqueModule m(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!m) return false;
    bool ok = false;
    // Type and id are numbers, not names, and MAKEINTRESOURCEW keeps just their low 16 bits:
    // 0x10005 would look up 5.
    if (HRSRC r = FindResourceW(m.get(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type))) {
        const DWORD size = SizeofResource(m.get(), r);
        HGLOBAL g = LoadResource(m.get(), r);
        const void* p = g ? LockResource(g) : nullptr;
        // An empty resource counts as not found, and data keeps its former content. The bytes are
        // copied because the pointer leads into the mapped module.
        if (p && size) {
            data.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
            ok = true;
        }
    }
    return ok;
}

Text Win32EngineHost::TempDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // When the buffer is too short, the return value is the size needed rather than a length, so
    // anything above MAX_PATH means the buffer holds no usable path.
    if (n == 0 || n > MAX_PATH) return Text();
    return T(buffer);
}

bool Win32EngineHost::ReadLocaleInfo(bool, std::uint32_t item, Text& value) {
    // Room for 15 characters and the terminator. A longer locale value makes the call fail, and
    // value stays untouched.
    wchar_t buffer[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 16) == 0) return false;
    value = T(buffer);
    return true;
}

std::size_t Win32EngineHost::AnsiByteCount(const char16_t* text, std::size_t count) {
    // The upper limit is the largest int, since the count is narrowed to int for the API.
    if (!text || count == 0 || count > 0x7FFFFFFF) return 0;
    // With no output buffer the call only counts. The length is explicit, so no terminator is
    // included: one ASCII letter and one kanji give 3 on code page 932.
    const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), static_cast<int>(count), nullptr, 0,
                                      nullptr, nullptr);
    // If the conversion fails, one byte per character is assumed.
    return n > 0 ? static_cast<std::size_t>(n) : count;
}

// Returns the module's own answer, or -1 when it cannot be loaded, lacks the function or gives no
// usable size. The record is filled only for answers other than -1, 0 and 3.
int Win32EngineHost::QueryStatusMonitorRecord(const Text& module, const Text& printer, const Text& driver,
                                              StatusMonitorRecord& record) {
    // With a full path, the altered search order looks for the module's own dependencies in its
    // folder instead of the program's.
    platform::UniqueModule m(LoadLibraryExW(W(module).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m) return -1;
    using Fn = int(WINAPI*)(const wchar_t*, const wchar_t*, unsigned short, void*, DWORD, DWORD*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(m.get(), "TQM_GetInfoW"));
    if (!fn) return -1;
    using Layout = modeldata::StatusMonitorInfoLayout;
    DWORD needed = 0;
    // The fields are read at fixed offsets, so a block smaller than the layout is refused; the
    // upper bound limits what a module can make the host allocate.
    if (fn(W(printer).c_str(), W(driver).c_str(), 3, nullptr, 0, &needed) == -1 || needed < Layout::kSize || needed > 65536)
        return -1;
    // A movable block has to be locked to get its address. Zero filling makes a pointer field the
    // module leaves alone read as null, which becomes empty text.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
    if (!handle) return -1;
    auto* block = static_cast<std::uint8_t*>(GlobalLock(handle));
    if (!block) {
        GlobalFree(handle);
        return -1;
    }
    const int answer = fn(W(printer).c_str(), W(driver).c_str(), 3, block, needed, &needed);
    if (answer != -1 && answer != 0 && answer != 3) {
        // A string counts only when it starts and ends inside the block.
        const auto text = [&](std::size_t offset) {
            // The field holds a pointer to the string, not the string itself.
            const auto* begin = modeldata::LoadInfoPointer<std::uint8_t>(block, offset);
            Text t;
            if (!begin || begin < block || begin >= block + needed) return Text();
            for (const std::uint8_t* c = begin; c + 1 < block + needed; c += 2) {
                // Joined from single bytes, low byte first, so the string need not be aligned:
                // 0x41 0x30 becomes U+3041.
                const char16_t ch = static_cast<char16_t>(c[0] | (c[1] << 8));
                if (ch == 0) return t;
                t.push_back(ch);
            }
            return Text();
        };
        record.installArgument = text(Layout::kInstallArgument);
        record.readerProgram = text(Layout::kReaderProgram);
        record.program3 = text(Layout::kProgram3);
        record.monitorProgram = text(Layout::kMonitorProgram);
        record.installerProgram = text(Layout::kInstallerProgram);
        record.statusModule = text(Layout::kStatusModule);
        std::memcpy(&record.kind, block + Layout::kMonitorKind, sizeof record.kind);
    }
    // The record owns copies of the strings by now, so the block can go.
    GlobalUnlock(handle);
    GlobalFree(handle);
    return answer;
}

// The return value tells whether the library could be asked; its answer is in inUse, which is
// untouched on false.
bool Win32EngineHost::QueryPrintManagerUse(const Text& library, const Text& printer, bool& inUse) {
    platform::UniqueModule m(LoadLibraryExW(W(library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m) return false;
    auto fn = reinterpret_cast<PFN_IsUsePrintManager>(GetProcAddress(m.get(), "IsUsePrintManager"));
    if (!fn) return false;
    // The queue name as it is, UTF-16 and whole.
    const std::wstring name = W(printer);
    inUse = fn(name.c_str());
    return true;
}

bool Win32EngineHost::GetPrintManagerToolPath(const Text& library, Text& path) {
    platform::UniqueModule m(LoadLibraryExW(W(library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m) return false;
    auto fn = reinterpret_cast<PFN_GetExDriverToolPath>(GetProcAddress(m.get(), "GetExDriverToolPath"));
    if (!fn) return false;
    std::vector<wchar_t> wide(kPrintManagerTextChars, L'\0');
    // Here 0 is the function's success value, unlike the BOOL calls elsewhere.
    if (fn(wide.data()) != 0) return false;
    // Forces an end to the text, so the copy stops within the buffer even if no terminator was
    // written.
    wide.back() = L'\0';
    path = T(wide.data());
    return !path.empty();
}

bool Win32EngineHost::CreateGuidText(Text& guid) {
    GUID g = {};
    if (FAILED(CoCreateGuid(&g))) return false;
    wchar_t text[40] = {};
    swprintf(text, 40, L"%08lX-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(g.Data1), g.Data2,
             g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    guid = T(text);
    // The text has no braces: 32 hex digits in groups of 8, 4, 4, 4 and 12 plus 4 hyphens make 36.
    return guid.size() == 36;
}

namespace {
// The live sources of the printer's bidirectional access come with the device-identification
// object of the entry points; until then the object stays uninitialised and only the caches answer.
class NoLiveDeviceIdSource : public IDeviceIdSource {
public:
    bool Initialize(const Text&) override { return false; }
    bool GetDeviceIdByBidi(char16_t*, std::size_t) override { return false; }
    bool GetDeviceIdBySnmp(char16_t*, std::size_t) override { return false; }
    bool GetDeviceIdByStm(char16_t*, std::size_t) override { return false; }
};
}  // namespace

// Each call creates a new object that belongs to the caller.
std::unique_ptr<IDeviceIdSource> Win32EngineHost::CreateDeviceIdSource() { return std::make_unique<NoLiveDeviceIdSource>(); }

Text Win32EngineHost::ColorDirectory() {
    wchar_t folder[MAX_PATH] = {};
    // This size is in bytes, not characters: 520 for 260 wide characters.
    DWORD size = sizeof folder;
    if (!GetColorDirectoryW(nullptr, folder, &size)) return Text();
    // Trailing backslashes are dropped so that callers can append their own separator, as
    // ListColorDirectory does.
    Text t = T(folder);
    while (!t.empty() && t.back() == u'\\') t.pop_back();
    return t;
}

bool Win32EngineHost::ListColorDirectory(std::vector<ColorDirectoryEntry>& entries) {
    entries.clear();
    const Text folder = ColorDirectory();
    if (folder.empty()) return false;
    WIN32_FIND_DATAW found = {};
    // The pattern also matches subfolders and, where the file system reports them, "." and "..";
    // they are listed with directory set, not filtered out.
    const platform::UniqueFind find(FindFirstFileW(W(folder + u"\\*.*").c_str(), &found));
    if (!find) return false;
    // FindFirstFileW has already delivered the first entry, so it is stored before the next one is
    // asked for.
    do {
        ColorDirectoryEntry e;
        e.longName = T(found.cFileName);
        // Empty when the file has no separate 8.3 name.
        e.shortName = T(found.cAlternateFileName);
        e.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(e));
    } while (FindNextFileW(find.get(), &found));
    return true;
}

bool Win32EngineHost::ReadColorProfile(const Text& path, const std::vector<std::uint32_t>& tags, ColorProfileData& data) {
    std::wstring file = W(path);
    PROFILE profile = {};
    profile.dwType = PROFILE_FILENAME;
    // The profile structure only points at the path, so the string must outlive the open call.
    profile.pProfileData = file.data();
    // Counted in bytes with the terminator: a path of 10 characters gives 22.
    profile.cbDataSize = static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t));
    HPROFILE h = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!h) return false;
    BOOL valid = FALSE;
    PROFILEHEADER header = {};
    // The validity call reports twice: its return value says whether the check ran, valid says
    // what it found. Both must hold before the header is read, and otherwise data stays untouched.
    bool ok = IsColorProfileValid(h, &valid) && valid && GetColorProfileHeader(h, &header);
    if (ok) {
        // The header as stored (big-endian), rebuilt from the colour system's host-order fields.
        data.header.assign(128, 0);
        // Writes the most significant byte first: 0x01020304 is stored as 01 02 03 04.
        auto be32 = [&](std::size_t at, DWORD v) {
            for (int i = 0; i < 4; ++i) data.header[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        };
        // Only the class, the signature and the three date words at 24, 28 and 32 are filled in;
        // the other header bytes stay zero and must not be taken for profile values.
        be32(12, header.phClass);
        be32(36, header.phSignature);
        for (int i = 0; i < 3; ++i) be32(24 + 4 * i, header.phDateTime[i]);
        data.tags.clear();
        for (std::uint32_t tag : tags) {
            BOOL present = FALSE;
            // A tag the profile lacks is left out of the map and is no failure, so callers have to
            // look each tag up.
            if (!IsColorProfileTagPresent(h, tag, &present) || !present) continue;
            DWORD size = 0;
            BOOL reference = FALSE;
            GetColorProfileElement(h, tag, 0, &size, nullptr, &reference);
            // Elements over 1 MiB are skipped like missing ones, which bounds the allocation
            // below.
            if (size == 0 || size > (1u << 20)) continue;
            std::vector<std::uint8_t> element(size);
            if (GetColorProfileElement(h, tag, 0, &size, element.data(), &reference)) {
                element.resize(size);
                data.tags[tag] = std::move(element);
            }
        }
    }
    CloseColorProfile(h);
    return ok;
}

Text Win32EngineHost::AnsiToText(const std::string& ansi) {
    if (ansi.empty()) return Text();
    // The length is passed explicitly, so zeros inside the string are converted too. The wide
    // count can be smaller than the byte count: 3 bytes holding one ASCII and one double-byte
    // character give 2.
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return Text();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return Text(wide.begin(), wide.end());
}

// The one host is created on the first call, which C++ makes thread-safe, and lives until the
// process ends; callers must not delete it.
IEngineHost& SystemEngineHost() {
    static Win32EngineHost host;
    return host;
}

}  // namespace kv::driverui
