/*
 * Forwards calls to the settings module QYSET32.DLL in the printer driver directory, which is
 * loaded and bound at run time. The constructor loads it, resolves its exports and creates an
 * instance; the result, m_created, gates every public method, so a failed start comes back from
 * each call as its code. A printer has to be bound before the printing information can be read,
 * because that method needs the name the binding stored. Records pass through as raw x86 blocks,
 * which is why their sizes and offsets are checked at compile time.
 */
#include "layers/printerinfosdk/YotLink.h"

#include "platform/device_context.h"
#include "driver/ui/api/QRMYotApi.h"

#include <cstring>
#include <vector>

#include <cwchar>
#include <string>

namespace {

// The values index both kNames and m_functions, so a new entry goes in at the same position in the
// name list, and m_functions in the header, fixed at 8, has to grow with it.
enum Function { kCreate, kDispose, kSpecifies, kRange, kString, kSetData, kGetDevMode, kSetDevMode, kFunctionCount };
constexpr const char* kNames[] = {"YOT_CreateInstance", "YOT_DisposeInstance", "YOT_PrinterSpecifiesW",
                                  "YOT_GetRangeW", "YOT_GetStringW", "YOT_SetDataW", "YOT_GetDevModeW",
                                  "YOT_SetDevModeW"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kFunctionCount, "a name per function");

constexpr const wchar_t* kEnvironment = L"Windows NT x86";
constexpr const wchar_t* kModuleFile = L"\\3\\QYSET32.DLL";

// Gives an empty string when the spooler can't name the directory, which the constructor takes as
// no module.
std::wstring ModulePath()
{
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    // The API takes a non-const string, so it gets a writable copy; the buffer length it wants is
    // in bytes, not characters.
    std::wstring environment = kEnvironment;
    if (!GetPrinterDriverDirectoryW(nullptr, &environment[0], 1, reinterpret_cast<LPBYTE>(directory),
                                    sizeof(directory), &needed)) {
        return L"";
    }
    return std::wstring(directory) + kModuleFile;
}

template <typename T>
T As(FARPROC f) { return reinterpret_cast<T>(reinterpret_cast<void*>(f)); }

}  // namespace

// m_handle is declared as two plain pointers and cast to YotHandle*, so the sizes have to agree.
static_assert(sizeof(YotHandle) == 2 * sizeof(void*), "the handle record is (kind, instance)");
static_assert(sizeof(YOT_PRINTERTYPEW) <= kYotLinkPrinterTypeSize, "the module writes within the caller's record");
static_assert(sizeof(void*) == 4, "the x86 records");
static_assert(offsetof(YOT_PRINTERTYPEW, YOT_EXFUNCPTR_PRINTERSPECIFIES) == kYotLinkTableOffset,
              "the function table's pointer");
static_assert(offsetof(YotFunctionTable, customFunction) == kYotLinkTableQueryOffset, "the query function");
// With 4-byte pointers, entries starts at 4 and its tenth slot lies at 4 + 9 * 4 = 40.
static_assert(offsetof(YotFunctionTable, entries) + 9 * sizeof(void*) == kYotLinkTableSetOffset, "the set function");
static_assert(sizeof(YOT_RANGEINFW) == kYotLinkRangeSize, "the range record's size");

CYotLink::CYotLink(int32_t version)
{
    const std::wstring path = ModulePath();
    if (path.empty()) return;
    // The altered search path makes Windows look for the module's own dependencies in its folder
    // first; it needs the full path given here.
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module) return;
    for (int i = 0; i < kFunctionCount; ++i) {
        m_functions[i] = GetProcAddress(m_module, kNames[i]);
        // Leaves m_created at kYotLinkNoModule, so no method calls a missing pointer; the
        // destructor still frees the module.
        if (!m_functions[i]) return;
    }
    m_created = As<PFN_YOT_CreateInstance>(m_functions[kCreate])(reinterpret_cast<YotHandle*>(m_handle),
                                                                 static_cast<uint32_t>(version));
}

CYotLink::~CYotLink()
{
    // Disposing comes before FreeLibrary because the function lives in the module, and only an
    // instance that was made is disposed.
    if (m_created == 0) As<PFN_YOT_DisposeInstance>(m_functions[kDispose])(reinterpret_cast<YotHandle*>(m_handle));
    if (m_module) FreeLibrary(m_module);
}

int32_t CYotLink::YOT_PrinterSpecifies(void* printerType, const wchar_t* printerName)
{
    if (m_created != 0) return m_created;
    // wcsnlen stops at 512, so the longest name accepted is 511 characters, which leaves room for
    // the terminator in m_printer.
    if (!printerType || !printerName || wcsnlen(printerName, kYotLinkPrinterNameChars) == kYotLinkPrinterNameChars) {
        return kYotLinkBadArgument;
    }
    const int32_t result = As<PFN_YOT_PrinterSpecifiesW>(m_functions[kSpecifies])(
        reinterpret_cast<YotHandle*>(m_handle), static_cast<YOT_PRINTERTYPEW*>(printerType), printerName);
    // Stored only on success; a refused binding keeps the earlier name.
    if (result == 0) lstrcpynW(m_printer, printerName, static_cast<int>(kYotLinkPrinterNameChars));
    return result;
}

int32_t CYotLink::YOT_GetRange(void* range)
{
    if (m_created != 0) return m_created;
    if (!range) return kYotLinkBadArgument;
    return As<PFN_YOT_GetRangeW>(m_functions[kRange])(reinterpret_cast<YotHandle*>(m_handle), range);
}

int32_t CYotLink::YOT_GetString(wchar_t* text, int32_t kind, int32_t value)
{
    if (m_created != 0) return m_created;
    if (!text) return kYotLinkBadArgument;
    // The module writes up to its own text length; the caller's buffer is smaller.
    wchar_t full[kYotStringChars + 1] = {};
    const int32_t result =
        As<PFN_YOT_GetStringW>(m_functions[kString])(reinterpret_cast<YotHandle*>(m_handle), full, kind, value);
    // Cuts the text to 255 characters plus the terminator; on failure the caller's buffer stays
    // untouched.
    if (result == 0) lstrcpynW(text, full, static_cast<int>(kYotLinkStringChars));
    return result;
}

int32_t CYotLink::YOT_SetItems(void* result, const void* items)
{
    if (m_created != 0) return m_created;
    if (!result || !items) return kYotLinkBadArgument;
    // The module writes an alert of its own length; the caller's block is larger.
    std::memset(result, 0, kYotLinkResultSize);
    return As<PFN_YOT_SetDataW>(m_functions[kSetData])(reinterpret_cast<YotHandle*>(m_handle),
                                                       static_cast<wchar_t*>(result), items);
}

int32_t CYotLink::YOT_GetDevMode(void* buffer, uint32_t* size)
{
    if (m_created != 0) return m_created;
    if (!size) return kYotLinkBadArgument;
    return As<PFN_YOT_GetDevModeW>(m_functions[kGetDevMode])(reinterpret_cast<YotHandle*>(m_handle), buffer, size);
}

int32_t CYotLink::YOT_ApplyToDriver()
{
    if (m_created != 0) return m_created;
    uint32_t size = 0;
    // The first call only asks for the size, the second fills a buffer of that size.
    int32_t result = YOT_GetDevMode(nullptr, &size);
    if (result != 0) return result;
    std::vector<uint8_t> devmode(size, 0);
    result = YOT_GetDevMode(devmode.data(), &size);
    if (result != 0) return result;
    return As<PFN_YOT_SetDevModeW>(m_functions[kSetDevMode])(reinterpret_cast<YotHandle*>(m_handle), devmode.data());
}

int32_t CYotLink::YOT_GetPrintInfo(void* info)
{
    if (m_created != 0) return m_created;
    if (!info || m_printer[0] == L'\0') return kYotLinkBadArgument;
    uint32_t size = 0;
    int32_t result = YOT_GetDevMode(nullptr, &size);
    if (result != 0) return result;
    // Never smaller than a DEVMODEW, so reading dmFields and dmOrientation stays inside the buffer
    // even when the module reports fewer bytes.
    std::vector<uint8_t> bytes(size < sizeof(DEVMODEW) ? sizeof(DEVMODEW) : size, 0);
    result = YOT_GetDevMode(bytes.data(), &size);
    if (result != 0) return result;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(bytes.data());
    // The printer's own device context for this device mode says what a page holds.
    HDC dc = kv::platform::CreatePrinterDC(m_printer, m_printer, devmode);
    if (dc == nullptr) return kYotLinkNoModule;
    // dmOrientation counts only when its dmFields bit is set; otherwise portrait is assumed.
    const int32_t fields[5] = {(devmode->dmFields & DM_ORIENTATION) ? devmode->dmOrientation : DMORIENT_PORTRAIT,
                               kv::platform::PrinterDeviceCaps(dc, VERTRES), kv::platform::PrinterDeviceCaps(dc, HORZRES),
                               kv::platform::PrinterDeviceCaps(dc, LOGPIXELSY), kv::platform::PrinterDeviceCaps(dc, LOGPIXELSX)};
    kv::platform::DeletePrinterDC(dc);
    auto* out = static_cast<uint8_t*>(info);
    // The caller's block is first touched here, after every step that can fail; bytes outside the
    // five fields read as zero.
    std::memset(out, 0, kYotLinkPrintInfoSize);
    std::memcpy(out + 0, &fields[0], 4);
    std::memcpy(out + 12, &fields[1], 4);
    std::memcpy(out + 16, &fields[2], 4);
    // The page's vertical, then horizontal resolution (in portrait the feed and the cross
    // resolution of the paper, in landscape the other way round).
    std::memcpy(out + 36, &fields[3], 4);
    std::memcpy(out + 40, &fields[4], 4);
    return 0;
}
