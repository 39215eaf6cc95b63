#include "layers/printerinfosdk/YotLink.h"

#include "station/sdk/QRMYotApi.h"

#include <cwchar>
#include <string>

namespace {

enum Function { kCreate, kDispose, kSpecifies, kRange, kString };
constexpr const char* kNames[] = {"YOT_CreateInstance", "YOT_DisposeInstance", "YOT_PrinterSpecifiesW",
                                  "YOT_GetRangeW", "YOT_GetStringW"};

constexpr const wchar_t* kEnvironment = L"Windows NT x86";
constexpr const wchar_t* kModuleFile = L"\\3\\QYSET32.DLL";

std::wstring ModulePath()
{
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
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

static_assert(sizeof(YotHandle) == 2 * sizeof(void*), "the handle record is (kind, instance)");
static_assert(sizeof(YOT_PRINTERTYPEW) <= kYotLinkPrinterTypeSize, "the module writes within the caller's record");
static_assert(sizeof(void*) == 4, "the x86 records");
static_assert(offsetof(YOT_PRINTERTYPEW, YOT_EXFUNCPTR_PRINTERSPECIFIES) == kYotLinkTableOffset,
              "the function table's pointer");
static_assert(offsetof(YotFunctionTable, customFunction) == kYotLinkTableQueryOffset, "the query function");
static_assert(offsetof(YotFunctionTable, entries) + 9 * sizeof(void*) == kYotLinkTableSetOffset, "the set function");
static_assert(sizeof(YOT_RANGEINFW) == kYotLinkRangeSize, "the range record's size");

CYotLink::CYotLink(int32_t version)
{
    const std::wstring path = ModulePath();
    if (path.empty()) return;
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module) return;
    for (int i = 0; i < 5; ++i) {
        m_functions[i] = GetProcAddress(m_module, kNames[i]);
        if (!m_functions[i]) return;
    }
    m_created = As<PFN_YOT_CreateInstance>(m_functions[kCreate])(reinterpret_cast<YotHandle*>(m_handle),
                                                                 static_cast<uint32_t>(version));
}

CYotLink::~CYotLink()
{
    if (m_created == 0) As<PFN_YOT_DisposeInstance>(m_functions[kDispose])(reinterpret_cast<YotHandle*>(m_handle));
    if (m_module) FreeLibrary(m_module);
}

int32_t CYotLink::YOT_PrinterSpecifies(void* printerType, const wchar_t* printerName)
{
    if (m_created != 0) return m_created;
    if (!printerType || !printerName || wcsnlen(printerName, kYotLinkPrinterNameChars) == kYotLinkPrinterNameChars) {
        return kYotLinkBadArgument;
    }
    return As<PFN_YOT_PrinterSpecifiesW>(m_functions[kSpecifies])(
        reinterpret_cast<YotHandle*>(m_handle), static_cast<YOT_PRINTERTYPEW*>(printerType), printerName);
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
    if (result == 0) lstrcpynW(text, full, static_cast<int>(kYotLinkStringChars));
    return result;
}
