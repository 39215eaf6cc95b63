#include "station/sdk/QRMYotAccessor.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMDevmodeRules.h"
#include "station/sdk/QRMErrors.h"

#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
#ifdef _WIN64
constexpr const wchar_t* kEnvironment = L"Windows x64";
constexpr const wchar_t* kModuleFile = L"\\3\\QYSET64.DLL";
#else
constexpr const wchar_t* kEnvironment = L"Windows NT x86";
constexpr const wchar_t* kModuleFile = L"\\3\\QYSET32.DLL";
#endif

template <class T>
void Put(std::vector<uint8_t>& record, uint32_t offset, T value)
{
    std::memcpy(&record[offset], &value, sizeof(T));
}
template <class T>
T Get(const std::vector<uint8_t>& record, uint32_t offset)
{
    T v;
    std::memcpy(&v, &record[offset], sizeof(T));
    return v;
}
}  // namespace

CQRMYotAccessor::~CQRMYotAccessor()
{
    PrinterUnSpecifies();
    UnLoadDLL();
}

std::wstring CQRMYotAccessor::GetDLLPath()
{
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    std::wstring environment = kEnvironment;
    if (!GetPrinterDriverDirectoryW(nullptr, &environment[0], 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory),
                                    &needed)) {
        ZUL_LOG(1, "Fail GetPrinterDriverDirectory() [%lu]", GetLastError());
        return L"";
    }
    return std::wstring(directory) + kModuleFile;
}

int CQRMYotAccessor::LoadDLL()
{
    if (m_module) return QRMERROR_NO_ERROR;
    const std::wstring path = GetDLLPath();
    if (!path.empty()) m_module.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_module) {
        ZUL_LOG_W(1, L"YOT DLL Load Error.[%ls]", path.c_str());
        return -202;
    }
    ZUL_LOG_W(5, L"YOT DLL Load Success.[%ls]", path.c_str());
    return QRMERROR_NO_ERROR;
}

int CQRMYotAccessor::UnLoadDLL()
{
    if (!m_module) return QRMERROR_NO_ERROR;
    m_module.reset();
    m_fpCreateInstance = nullptr;
    m_fpDisposeInstance = nullptr;
    m_fpPrinterSpecifies = nullptr;
    m_fpSetDevMode = nullptr;
    m_fpGetDevMode = nullptr;
    m_fpSetData = nullptr;
    m_fpGetRange = nullptr;
    m_printerInfo = YOT_PRINTERTYPEW{};
    ZUL_LOG(5, "YOT DLL UnLoad Success.");
    return QRMERROR_NO_ERROR;
}

int CQRMYotAccessor::BindFunctions()
{
    if (!m_module) return -202;
    HMODULE m = m_module.get();
#define KV_BIND(member, type, name, check)                                      \
    member = reinterpret_cast<type>(reinterpret_cast<void*>(GetProcAddress(m, name))); \
    if (member == nullptr) {                                                    \
        ZULLogCheckBail(__FILE__, __LINE__, check);                             \
        return -202;                                                            \
    }
    KV_BIND(m_fpCreateInstance, PFN_YOT_CreateInstance, "YOT_CreateInstance", "NULL != fpYOT_CreateInstance");
    KV_BIND(m_fpDisposeInstance, PFN_YOT_DisposeInstance, "YOT_DisposeInstance", "NULL != fpYOT_DisposeInstance");
    KV_BIND(m_fpPrinterSpecifies, PFN_YOT_PrinterSpecifiesW, "YOT_PrinterSpecifiesW", "NULL != fpYOT_PrinterSpecifies");
    KV_BIND(m_fpSetDevMode, PFN_YOT_SetDevModeW, "YOT_SetDevModeW", "NULL != fpYOT_SetDevMode");
    KV_BIND(m_fpGetDevMode, PFN_YOT_GetDevModeW, "YOT_GetDevModeW", "NULL != fpYOT_GetDevMode");
    KV_BIND(m_fpSetData, PFN_YOT_SetDataW, "YOT_SetDataW", "NULL != fpYOT_SetData");
    KV_BIND(m_fpGetRange, PFN_YOT_GetRangeW, "YOT_GetRangeW", "NULL != fpYOT_GetRange");
#undef KV_BIND
    return QRMERROR_NO_ERROR;
}

int CQRMYotAccessor::PrinterSpecifies(const wchar_t* printerName)
{
    if (m_fpCreateInstance == nullptr || m_fpPrinterSpecifies == nullptr) return QRMERROR_PARAMETER;
    if (m_handle.instance != nullptr) return QRMERROR_NO_ERROR;
    const int32_t created = m_fpCreateInstance(&m_handle, kYotInterfaceVersion);
    ZUL_LOG(3, "YOT_CreateInstance() - YOT_SET_EXTENSION_FUNCTION(YOT_EXF_PRINTERSPECIFIES | YOT_EXF_COLORMANAGEMENTEX | "
               "YOT_EXF_USERDEFINED_PAGE)[%d]",
            created);
    if (created != YOTERROR_NOERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYOTErr", created);
        m_handle = YotHandle{};
        return -202;
    }
    std::vector<wchar_t> name(512, L'\0');
    if (printerName) wcsncpy(name.data(), printerName, 511);
    const int32_t specified = m_fpPrinterSpecifies(&m_handle, &m_printerInfo, name.data());
    ZUL_LOG_W(3, L"YOT_PrinterSpecifies() [%ls] [%d] lNordaParam[%d]", name.data(), specified, m_printerInfo.lNordaParam);
    if (specified != YOTERROR_NOERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYOTErr", specified);
        m_printerInfo = YOT_PRINTERTYPEW{};
        return -202;
    }
    switch (m_printerInfo.lNordaParam) {
    case YOT_NORDA_EXTENSION_FULL: ZUL_LOG(5, "YOT_PRINTERTYPE.lNordaParam == YOT_NORDA_EXTENSION_FULL"); break;
    case YOT_NORDA_EXTENSION_ERGB: ZUL_LOG(1, "YOT_PRINTERTYPE.lNordaParam == YOT_NORDA_EXTENSION_ERGB"); break;
    case YOT_NORDA_EXTENSION_NOT: ZUL_LOG(1, "YOT_PRINTERTYPE.lNordaParam == YOT_NORDA_EXTENSION_NOT"); break;
    default: ZUL_LOG(1, "YOT_PRINTERTYPE.lNordaParam == Unknown"); break;
    }
    return QRMERROR_NO_ERROR;
}

int CQRMYotAccessor::PrinterUnSpecifies()
{
    if (m_fpDisposeInstance == nullptr || m_handle.instance == nullptr) return QRMERROR_PARAMETER;
    m_fpDisposeInstance(&m_handle);
    m_handle = YotHandle{};
    ZUL_LOG(3, "YOT_DisposeInstance()");
    return QRMERROR_NO_ERROR;
}

int CQRMYotAccessor::Initialize(const wchar_t* printerName)
{
    m_printer = printerName ? printerName : L"";
    int nResult = LoadDLL();
    if (nResult == QRMERROR_NO_ERROR) nResult = BindFunctions();
    if (nResult == QRMERROR_NO_ERROR) nResult = PrinterSpecifies(printerName);
    if (nResult != QRMERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", nResult);
    return nResult;
}

int CQRMYotAccessor::SetDataItem(const char* item, uint32_t valueOffset, uint32_t flagOffset, int32_t value,
                                 const int32_t* page)
{
    std::vector<uint8_t> settings(kYotSettingsSize, 0);
    std::vector<wchar_t> alert(kYotAlertChars, L'\0');
    Put<int32_t>(settings, valueOffset, value);
    Put<int32_t>(settings, flagOffset, 1);
    if (page) {
        Put<int32_t>(settings, YOT_SETTINGS_PAGE_FIRST, page[0]);
        Put<int32_t>(settings, YOT_SETTINGS_PAGE_SECOND, page[1]);
    }
    const int32_t nYotRet = m_fpSetData(&m_handle, alert.data(), settings.data());
    alert.back() = L'\0';
    if (nYotRet == YOTERROR_NOERROR) {
        if (page)
            ZUL_LOG(5, "YOT_SetData() [%s] lValue[%d] stPaperSize[%d,%d]", item, value, page[0], page[1]);
        else
            ZUL_LOG(5, "YOT_SetData() [%s] lValue[%d]", item, value);
        return QRMERROR_NO_ERROR;
    }
    if (page)
        ZUL_LOG_W(1, L"YOT_SetData() [%hs] lValue[%d] stPaperSize[%d,%d] szAlert[%ls] nYotRet[%d]", item, value, page[0],
                  page[1], alert.data(), nYotRet);
    else
        ZUL_LOG_W(1, L"YOT_SetData() [%hs] lValue[%d] szAlert[%ls] nYotRet[%d]", item, value, alert.data(), nYotRet);
    ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYotRet", nYotRet);
    return QRMERROR_CREATE_OBJECT;
}

int CQRMYotAccessor::SetDataQualityType(const QRMPrintSettingEX* s)
{
    if (s == nullptr || s->pnQualityType == nullptr) return QRMERROR_NO_ERROR;
    std::vector<uint8_t> range(kYotRangeSize, 0);
    const int32_t got = m_fpGetRange(&m_handle, range.data());
    if (got != YOTERROR_NOERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYotRet", got);
        return QRMERROR_CREATE_OBJECT;
    }
    const int32_t count = Get<int32_t>(range, YOT_RANGE_QUALITY_COUNT);
    const int32_t first = Get<int32_t>(range, YOT_RANGE_QUALITY_FIRST);
    const int32_t second = Get<int32_t>(range, YOT_RANGE_QUALITY_SECOND);
    int32_t value = *s->pnQualityType;
    if (count == 1) {
        value = first;
    } else if (count == 3) {
        if (value < first || value > second) {
            ZUL_LOG(1, "YOT_SetData() [Quality] lValue[%d] out of the recommended range [%d,%d]", value, first, second);
            return QRMERROR_NO_ERROR;
        }
    } else {
        ZUL_LOG(1, "Error YOT_SetData() [Quality] lDataCount[%d]", count);
        return QRMERROR_NO_ERROR;
    }
    return SetDataItem("Quality", YOT_SETTINGS_QUALITY_VALUE, YOT_SETTINGS_QUALITY_FLAG, value, nullptr);
}

int CQRMYotAccessor::SetDataAll(const QRMPrintSettingEX* s)
{
    if (s == nullptr) return QRMERROR_NO_ERROR;
    int nRet = QRMERROR_NO_ERROR;
    if (s->pnMargins) nRet = SetDataItem("Margins", YOT_SETTINGS_MARGINS_VALUE, YOT_SETTINGS_MARGINS_FLAG, *s->pnMargins, nullptr);
    if (nRet == QRMERROR_NO_ERROR && s->pstPaperSize) {
        int32_t page[2];
        std::memcpy(page, s->pstPaperSize, sizeof(page));
        nRet = SetDataItem("Page", YOT_SETTINGS_PAGE_VALUE, YOT_SETTINGS_PAGE_FLAG, kYotUserDefinedPage, page);
    }
    if (nRet == QRMERROR_NO_ERROR && s->pnMedia)
        nRet = SetDataItem("Media", YOT_SETTINGS_MEDIA_VALUE, YOT_SETTINGS_MEDIA_FLAG, *s->pnMedia, nullptr);
    if (nRet == QRMERROR_NO_ERROR) nRet = SetDataQualityType(s);
    if (nRet == QRMERROR_NO_ERROR && s->pnColorManagementEx)
        nRet = SetDataItem("ColorManagementEx", YOT_SETTINGS_COLORMGMT_VALUE, YOT_SETTINGS_COLORMGMT_FLAG,
                           *s->pnColorManagementEx, nullptr);
    if (nRet != QRMERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nRet", nRet);
    return nRet;
}

int CQRMYotAccessor::CallExFunctionDisableReverseOrderPrint()
{
    YotFunctionTable* table = m_printerInfo.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    if (table == nullptr) return QRMERROR_PARAMETER;
    int32_t value = 1;
    const int32_t r = table->customFunction(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &value, 0, nullptr,
                                            table->userData);
    if (r == YOTERROR_NOERROR) return QRMERROR_NO_ERROR;
    if (r == YOTERROR_NOTSUPPORTED)
        ZUL_LOG(1, "YOTERROR_NOTSUPPORTED : in_lFunctionID(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT)");
    else
        ZUL_LOG(1, "Error : in_lFunctionID(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT) [%d]", r);
    return QRMERROR_CREATE_OBJECT;
}

int CQRMYotAccessor::CallExFunctionEnableGrayAdjustment(bool gray)
{
    YotFunctionTable* table = m_printerInfo.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    if (table == nullptr) return QRMERROR_PARAMETER;
    int32_t value = gray ? 2 : 1;
    const int32_t r = table->customFunction(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT, YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST, 4, &value,
                                            0, nullptr, table->userData);
    if (r == YOTERROR_NOERROR) {
        ZUL_LOG(5, "YOTERROR_NOERROR : in_lFunctionID(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT.YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST) "
                   "nSetVal[%d]",
                value);
        return QRMERROR_NO_ERROR;
    }
    if (r == YOTERROR_NOTSUPPORTED)
        ZUL_LOG(1, "YOTERROR_NOTSUPPORTED : in_lFunctionID(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT.YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST)");
    else
        ZUL_LOG(1, "Error : in_lFunctionID(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT.YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST) [%d]", r);
    return QRMERROR_CREATE_OBJECT;
}

DEVMODEW* CQRMYotAccessor::CreateInnerDevmode(const DEVMODEW* devmode, const QRMPrintSettingEX* s)
{
    std::lock_guard<std::mutex> lock(m_creationLock);
    if (m_fpSetDevMode == nullptr || m_fpGetDevMode == nullptr || m_fpSetData == nullptr || m_fpGetRange == nullptr ||
        m_handle.instance == nullptr)
        return nullptr;
    int32_t nYotRet = m_fpSetDevMode(&m_handle, devmode);
    if (nYotRet != YOTERROR_NOERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYotRet", nYotRet);
        return nullptr;
    }
    if (s) {
        const int nQRMRet = SetDataAll(s);
        if (nQRMRet != QRMERROR_NO_ERROR) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nQRMRet", nQRMRet);
            return nullptr;
        }
    }
    if (IsEnableYotNordaExtension()) {
        const YotFunctionTable* table = m_printerInfo.YOT_EXFUNCPTR_PRINTERSPECIFIES;
        if (table != nullptr && table->customFunction != nullptr) {
            int nQRMRet = CallExFunctionDisableReverseOrderPrint();
            if (nQRMRet == QRMERROR_NO_ERROR && s && s->pIsGrayAdjust)
                nQRMRet = CallExFunctionEnableGrayAdjustment(*s->pIsGrayAdjust != 0);
            if (nQRMRet != QRMERROR_NO_ERROR) {
                ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nQRMRet", nQRMRet);
                return nullptr;
            }
        } else {
            ZUL_LOG(1, "Not Use YOT_EXFUNCPTR_PRINTERSPECIFIES.");
        }
    }
    uint32_t size = 0;
    nYotRet = m_fpGetDevMode(&m_handle, nullptr, &size);
    if (nYotRet != YOTERROR_NOERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYotRet", nYotRet);
        return nullptr;
    }
    if (static_cast<int32_t>(size) <= 0 || size < sizeof(DEVMODEW)) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "nNewDevModeSize > 0", static_cast<int>(size));
        return nullptr;
    }
    auto* buffer = static_cast<DEVMODEW*>(std::calloc(1, size));
    if (buffer == nullptr) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "NULL != pBuff", -100);
        return nullptr;
    }
    nYotRet = m_fpGetDevMode(&m_handle, buffer, &size);
    if (nYotRet != YOTERROR_NOERROR) {
        std::free(buffer);
        ZULLogCheckBailValue(__FILE__, __LINE__, "YOTERROR_NOERROR == nYotRet", nYotRet);
        return nullptr;
    }
    buffer->dmCopies = 1;
    return buffer;
}

void CQRMYotAccessor::ReleaseInnerDevmode(DEVMODEW* devmode) { std::free(devmode); }

bool CQRMYotAccessor::IsSameDevmodeWithoutPaperLength(const DEVMODEW* n, const DEVMODEW* r, const wchar_t* printerName)
{
    if (n == nullptr || r == nullptr) return false;
    const wchar_t* name = printerName ? printerName : L"";
    // Each DEVMODE is read only as far as it declares itself (its own copy's length).
    const size_t nLength = static_cast<size_t>(n->dmSize) + n->dmDriverExtra;
    const size_t rLength = static_cast<size_t>(r->dmSize) + r->dmDriverExtra;
    const qrmdevmode::DevmodeView nv(reinterpret_cast<const uint8_t*>(n), nLength);
    const qrmdevmode::DevmodeView rv(reinterpret_cast<const uint8_t*>(r), rLength);
    std::vector<qrmdevmode::Difference> differences;
    if (qrmdevmode::IsSameWithoutPaperLength(nv, rv, &differences)) return true;
    for (const qrmdevmode::Difference& d : differences) {
        switch (d.kind) {
        case qrmdevmode::Difference::DeviceName:
            ZUL_LOG_W(3, L"DEVMODE difference. dmDeviceName[%.32ls][%.32ls] [%ls]", r->dmDeviceName, n->dmDeviceName, name);
            break;
        case qrmdevmode::Difference::FormName:
            ZUL_LOG_W(3, L"DEVMODE difference. dmFormName[%.32ls][%.32ls] [%ls]", r->dmFormName, n->dmFormName, name);
            break;
        case qrmdevmode::Difference::Size:
            ZUL_LOG_W(3, L"DEVMODE difference. dmSize[%d][%d] [%ls]", n->dmSize, r->dmSize, name);
            break;
        case qrmdevmode::Difference::DriverExtra:
            ZUL_LOG_W(3, L"DEVMODE difference. dmSize[%d][%d] dmDriverExtra[%d][%d] [%ls]", n->dmSize, r->dmSize,
                      n->dmDriverExtra, r->dmDriverExtra, name);
            break;
        case qrmdevmode::Difference::Version:
            ZUL_LOG_W(1, L"DEVMODE difference. Not support version. [%x] [%ls]", d.newValue, name);
            break;
        case qrmdevmode::Difference::Byte:
            ZUL_LOG_W(3, L"DEVMODE difference. Offset[%d] [%02x]:[%02x] [%ls]", static_cast<int>(d.offset),
                      d.referenceValue, d.newValue, name);
            break;
        default: break;
        }
    }
    return false;
}

void CQRMYotAccessor::OutputLogDevmode(const DEVMODEW* d, const wchar_t* printerName, uint32_t optionFlags)
{
    const wchar_t* name = printerName ? printerName : L"";
    if (d == nullptr) {
        ZUL_LOG_W(3, L"DEVMODE is NULL. [%ls]", name);
        return;
    }
    const size_t length = static_cast<size_t>(d->dmSize) + d->dmDriverExtra;
    const qrmdevmode::DevmodeView view(reinterpret_cast<const uint8_t*>(d), length);
    std::wstring text = L"[" + std::wstring(d->dmDeviceName, wcsnlen(d->dmDeviceName, CCHDEVICENAME)) + L"]";
    for (long long v : qrmdevmode::LogFields(view))
        text += v == qrmdevmode::kAbsent ? std::wstring(L",-") : L"," + std::to_wstring(v);
    ZUL_LOG_W(3, L"%ls [%ls]", text.c_str(), name);
    if (optionFlags & 0x4) ZUL_LOG_W(99, L"%ls [%ls]", text.c_str(), name);
}
