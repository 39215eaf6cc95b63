#include "station/printmanager/yot/PMYotAccessor.h"

#include "common/ZULLog.h"

#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
#ifdef _WIN64
constexpr const wchar_t* kModuleFile = L"\\3\\QYSET64.DLL";
#else
constexpr const wchar_t* kModuleFile = L"\\3\\QYSET32.DLL";
#endif
constexpr int kNotBound = -1;
constexpr int kNoMemory = -100;
constexpr int kSetFailed = -200;
constexpr int kModuleFailed = -202;

template <class F>
bool Bind(HMODULE module, const char* name, F& out)
{
    out = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return out != nullptr;
}

void Check(const char* text, int value) { ZUL_LOG(1, "%s\t[%d]", text, value); }

template <class T>
T Read(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}
template <class T>
void Write(uint8_t* bytes, size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof(T));
}
}  // namespace

CPMYotAccessor::~CPMYotAccessor()
{
    PrinterUnSpecifies();
    UnLoadDLL();
}

int CPMYotAccessor::Setup(const wchar_t* printerName)
{
    int nResult = LoadDLL();
    if (nResult == 0) nResult = BindFunctions();
    if (nResult == 0) nResult = PrinterSpecifies(printerName);
    if (nResult != 0) Check("QRMERROR_NO_ERROR == nResult", nResult);
    return nResult;
}

std::wstring CPMYotAccessor::GetDLLPath()
{
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory),
                                      &needed)) {
        ZUL_LOG(1, "Fail GetPrinterDriverDirectory() (%d)", static_cast<int>(::GetLastError()));
        return L"";
    }
    return std::wstring(directory) + kModuleFile;
}

int CPMYotAccessor::LoadDLL()
{
    if (m_module) return 0;
    const std::wstring path = GetDLLPath();
    m_module.reset(::LoadLibraryW(path.c_str()));
    if (!m_module) {
        ZUL_LOG_W(1, L"YOT DLL Load Error.[%s]", path.c_str());
        return kModuleFailed;
    }
    ZUL_LOG_W(5, L"YOT DLL Load Success.[%s]", path.c_str());
    return 0;
}

int CPMYotAccessor::UnLoadDLL()
{
    if (!m_module) return 0;
    // Freed here rather than by the owner: a failed unload is reported (and the module kept).
    if (!::FreeLibrary(m_module.get())) {
        ZUL_LOG(1, "YOT DLL UnLoad Failed.");
        return kModuleFailed;
    }
    (void)m_module.release();  // freed above
    fpYOT_CreateInstance = nullptr;
    fpYOT_DisposeInstance = nullptr;
    fpYOT_PrinterSpecifies = nullptr;
    fpYOT_SetDevMode = nullptr;
    fpYOT_GetDevMode = nullptr;
    fpYOT_SetData = nullptr;
    fpYOT_GetRange = nullptr;
    m_printerType = YOT_PRINTERTYPEW{};
    ZUL_LOG(5, "YOT DLL UnLoad Success.");
    return 0;
}

int CPMYotAccessor::BindFunctions()
{
    if (!m_module) return kModuleFailed;
    HMODULE module = m_module.get();
    struct Entry {
        bool bound;
        const char* check;
    };
    const Entry entries[] = {
        {Bind(module, "YOT_CreateInstance", fpYOT_CreateInstance), "NULL != fpYOT_CreateInstance"},
        {Bind(module, "YOT_DisposeInstance", fpYOT_DisposeInstance), "NULL != fpYOT_DisposeInstance"},
        {Bind(module, "YOT_PrinterSpecifiesW", fpYOT_PrinterSpecifies), "NULL != fpYOT_PrinterSpecifies"},
        {Bind(module, "YOT_SetDevModeW", fpYOT_SetDevMode), "NULL != fpYOT_SetDevMode"},
        {Bind(module, "YOT_GetDevModeW", fpYOT_GetDevMode), "NULL != fpYOT_GetDevMode"},
        {Bind(module, "YOT_SetDataW", fpYOT_SetData), "NULL != fpYOT_SetData"},
        {Bind(module, "YOT_GetRangeW", fpYOT_GetRange), "NULL != fpYOT_GetRange"},
    };
    for (const Entry& e : entries) {
        if (!e.bound) {
            Check(e.check, kModuleFailed);
            return kModuleFailed;
        }
    }
    return 0;
}

int CPMYotAccessor::PrinterSpecifies(const wchar_t* printerName)
{
    if (fpYOT_CreateInstance == nullptr || fpYOT_PrinterSpecifies == nullptr) return kNotBound;
    if (m_instance.instance != nullptr) return 0;
    int nYOTErr = fpYOT_CreateInstance(&m_instance, kPMYotExtensions);
    ZUL_LOG(3,
            "YOT_CreateInstance() - YOT_SET_EXTENSION_FUNCTION(YOT_EXF_PRINTERSPECIFIES | YOT_EXF_COLORMANAGEMENTEX | "
            "YOT_EXF_USERDEFINED_PAGE)[%d]",
            nYOTErr);
    if (nYOTErr != YOTERROR_NOERROR) {
        Check("YOTERROR_NOERROR == nYOTErr", nYOTErr);
        return kModuleFailed;
    }
    // At most 511 characters of the name.
    std::wstring name = printerName ? printerName : L"";
    if (name.size() > 511) name.resize(511);
    nYOTErr = fpYOT_PrinterSpecifies(&m_instance, &m_printerType, name.c_str());
    ZUL_LOG_W(3, L"YOT_PrinterSpecifies() [%s] [%d] lNordaParam[%d]", name.c_str(), nYOTErr,
              static_cast<int>(m_printerType.lNordaParam));
    if (nYOTErr != YOTERROR_NOERROR) {
        Check("YOTERROR_NOERROR == nYOTErr", nYOTErr);
        return kModuleFailed;
    }
    switch (m_printerType.lNordaParam) {
    case YOT_NORDA_EXTENSION_FULL: ZUL_LOG(5, "YOT_PRINTERTYPE.lNordaParam == YOT_NORDA_EXTENSION_FULL"); break;
    case YOT_NORDA_EXTENSION_ERGB: ZUL_LOG(1, "YOT_PRINTERTYPE.lNordaParam == YOT_NORDA_EXTENSION_ERGB"); break;
    case YOT_NORDA_EXTENSION_NOT: ZUL_LOG(1, "YOT_PRINTERTYPE.lNordaParam == YOT_NORDA_EXTENSION_NOT"); break;
    default: ZUL_LOG(1, "YOT_PRINTERTYPE.lNordaParam == Unknown"); break;
    }
    return 0;
}

int CPMYotAccessor::PrinterUnSpecifies()
{
    if (fpYOT_DisposeInstance == nullptr || m_instance.instance == nullptr) return kNotBound;
    fpYOT_DisposeInstance(&m_instance);
    m_instance = YotHandle{};
    ZUL_LOG(3, "YOT_DisposeInstance()");
    return 0;
}

int CPMYotAccessor::SetDataItem(const wchar_t* item, uint32_t valueOffset, uint32_t flagOffset, int32_t value)
{
    if (fpYOT_SetData == nullptr) return kSetFailed;
    std::vector<uint8_t> settings(kYotSettingsSize, 0);
    Write<int32_t>(settings.data(), valueOffset, value);
    Write<int32_t>(settings.data(), flagOffset, 1);
    std::vector<wchar_t> alert(kYotAlertChars, L'\0');
    const int nYotRet = fpYOT_SetData(&m_instance, alert.data(), settings.data());
    const int32_t after = Read<int32_t>(settings.data(), valueOffset);
    alert.back() = L'\0';
    if (nYotRet != YOTERROR_NOERROR) {
        ZUL_LOG_W(1, L"YOT_SetData() [%s] lValue[%d] szAlert[%s] nYotRet[%d]", item, after, alert.data(), nYotRet);
        Check("YOTERROR_NOERROR == nYotRet", nYotRet);
        return kSetFailed;
    }
    ZUL_LOG_W(5, L"YOT_SetData() [%s] lValue[%d]", item, after);
    return 0;
}

int CPMYotAccessor::SetDataColorManagementEx()
{
    return SetDataItem(L"ColorManagementEx", kPMYotColorManagementValue, kPMYotColorManagementFlag, 2);
}

int CPMYotAccessor::SetDataColorTrimMode()
{
    return SetDataItem(L"TrimMode", kPMYotTrimModeValue, kPMYotTrimModeFlag, 2);
}

int CPMYotAccessor::SetData(const DEVMODEW* devMode)
{
    // A monochrome job has no colour to adjust: the settings offer no colour management for it,
    // and asking for "no colour adjustment" there would refuse the whole job.
    if (devMode->dmColor == DMCOLOR_MONOCHROME) {
        ZUL_LOG(5, "dmColor[%d]: no colour management asked", static_cast<int>(devMode->dmColor));
    } else {
        const int nRet = SetDataColorManagementEx();
        if (nRet != 0) {
            Check("QRMERROR_NO_ERROR == nRet", nRet);
            return nRet;
        }
    }
    const int16_t source = Read<int16_t>(reinterpret_cast<const uint8_t*>(devMode), kPMDevModeSourceIndex);
    if (source != 0) return 0;
    ZUL_LOG(5, "nSrcIndx[%d]", source);
    const int nRet = SetDataColorTrimMode();
    if (nRet != 0) {
        Check("QRMERROR_NO_ERROR == nRet", nRet);
        return nRet;
    }
    return 0;
}

int CPMYotAccessor::CallExFunctionDisableReverseOrderPrint(YotFunctionTable* table)
{
    if (table == nullptr || table->customFunction == nullptr) return kNotBound;
    int32_t value = 1;
    const int result = table->customFunction(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &value, 0, nullptr,
                                             table->userData);
    if (result == 0) return 0;
    if (result == YOTERROR_NOTSUPPORTED) {
        ZUL_LOG(1, "YOTERROR_NOTSUPPORTED : in_lFunctionID(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT)");
    } else {
        ZUL_LOG(1, "in_lFunctionID(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT) [%d]", result);
    }
    return kSetFailed;
}

DEVMODEW* CPMYotAccessor::ReadDevMode()
{
    if (fpYOT_GetDevMode == nullptr) return nullptr;
    uint32_t size = 0;
    int nYotRet = fpYOT_GetDevMode(&m_instance, nullptr, &size);
    if (nYotRet != YOTERROR_NOERROR) {
        Check("YOTERROR_NOERROR == nYotRet", nYotRet);
        return nullptr;
    }
    if (size < 1) {
        Check("nNewDevModeSize > 0", static_cast<int>(size));
        return nullptr;
    }
    // At least the public part, so the fields below can be read and written.
    const size_t bytes = size < sizeof(DEVMODEW) ? sizeof(DEVMODEW) : size;
    void* buffer = std::calloc(1, bytes);
    if (buffer == nullptr) {
        Check("NULL != pBuff", kNoMemory);
        return nullptr;
    }
    nYotRet = fpYOT_GetDevMode(&m_instance, buffer, &size);
    if (nYotRet != YOTERROR_NOERROR) {
        Check("YOTERROR_NOERROR == nYotRet", nYotRet);
        std::free(buffer);
        return nullptr;
    }
    return static_cast<DEVMODEW*>(buffer);
}

DEVMODEW* CPMYotAccessor::CreateInnerDevmode(const DEVMODEW* devMode, size_t size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (devMode == nullptr || fpYOT_SetDevMode == nullptr) return nullptr;
    // The job's DEVMODE must hold the driver's whole DEVMODE and what it says it holds.
    const size_t declared = static_cast<size_t>(devMode->dmSize) + devMode->dmDriverExtra;
    if (size < kPMJobDevModeSize || size < declared) {
        Check("nDevModeSize >= dmSize + dmDriverExtra", static_cast<int>(size));
        return nullptr;
    }
    std::vector<uint8_t> copy;
    const DEVMODEW* given = devMode;
    if (devMode->dmPaperSize > 767) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(devMode);
        copy.assign(bytes, bytes + (declared > kPMJobDevModeSize ? declared : kPMJobDevModeSize));
        Write<int16_t>(copy.data(), kPMDevModePaperSize, DMPAPER_USER);
        given = reinterpret_cast<const DEVMODEW*>(copy.data());
    }
    int nYotRet = fpYOT_SetDevMode(&m_instance, given);
    if (nYotRet != YOTERROR_NOERROR) {
        Check("YOTERROR_NOERROR == nYotRet", nYotRet);
        return nullptr;
    }
    int nQRMRet = SetData(given);
    if (nQRMRet != 0) {
        Check("QRMERROR_NO_ERROR == nQRMRet", nQRMRet);
        return nullptr;
    }
    if (IsExtensionFull()) {
        YotFunctionTable* table = m_printerType.YOT_EXFUNCPTR_PRINTERSPECIFIES;
        if (table == nullptr || table->customFunction == nullptr) {
            ZUL_LOG(1, "Not Use YOT_EXFUNCPTR_PRINTERSPECIFIES.");
        } else {
            nQRMRet = CallExFunctionDisableReverseOrderPrint(table);
            if (nQRMRet != 0) {
                Check("QRMERROR_NO_ERROR == nQRMRet", nQRMRet);
                return nullptr;
            }
        }
    }
    DEVMODEW* result = ReadDevMode();
    if (result == nullptr) return nullptr;
    auto* bytes = reinterpret_cast<uint8_t*>(result);
    const size_t resultSize = static_cast<size_t>(result->dmSize) + result->dmDriverExtra;
    if (resultSize >= kPMDevModeDriverDataEnd) {
        Write<uint32_t>(bytes, kPMDevModeDriverFlags, Read<uint32_t>(bytes, kPMDevModeDriverFlags) & ~0x80000u);
        std::memset(bytes + kPMDevModeDriverDataBegin, 0, kPMDevModeDriverDataEnd - kPMDevModeDriverDataBegin);
    }
    result->dmCopies = 1;
    result->dmOrientation = 1;
    result->dmCollate = 0;
    return result;
}

DEVMODEW* CPMYotAccessor::GetDevMode()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return ReadDevMode();
}

void CPMYotAccessor::ReleaseDevMode(DEVMODEW* devMode) { std::free(devMode); }
