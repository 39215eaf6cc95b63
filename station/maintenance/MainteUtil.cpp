#include "station/maintenance/MainteUtil.h"

#include "layers/printerinfosdk/YotLink.h"
#include "platform/launcher.h"
#include "platform/spooler.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULStationUtil.h"
#include "common/ZULCustomMediaParser.h"
#include "common/ZULErrorTblUtil.h"
#include "common/ZULPrintMode.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/stationutil/ZULPrintModeInfo.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <optional>

namespace {

CString LoadText(UINT id)
{
    CString text;
    if (!text.LoadString(id)) text.Empty();
    return text;
}

}  // namespace

int ShowMessageBox(CWnd* owner, UINT textId, UINT captionId, UINT type)
{
    return ShowMessageBoxText(captionId, owner, LoadText(textId), type);
}

int ShowMessageBoxText(UINT captionId, CWnd* owner, const CString& text, UINT type)
{
    const CString caption = LoadText(captionId);
    return ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, text, caption, type);
}

bool LoadRegisteredPrinterInfo(CPrinterDBAccessor* database, std::vector<ZULPrinterInfo>& list)
{
    if (!database || !database->GetPrinterList(list)) {
        ZUL_LOG(1, "Mainte LoadRegisteredPrinterInfo Error : GetPrinterList");
        return false;
    }
    return true;
}

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

int FindPrintSettingFiles(int dataId, const ZULPrinterInfo* printer, std::vector<std::wstring>& paths)
{
    if (!printer) return -1004;
    wchar_t path[kZULPathBufferSize] = {};
    const int found = ZULUtilGetModulePath(dataId, 2, 2, 1, path);
    if (found != 0) {
        ZUL_LOG(3, "ZULUtilGetModulePath(%d) : %d", dataId, found);
        return found;
    }
    const std::filesystem::path entry(path);
    const std::wstring pattern = Lower(entry.stem().wstring() + L"_" + printer->wstrSerialNo);
    try {
        std::error_code missing;
        for (const auto& file : std::filesystem::directory_iterator(entry.parent_path(), missing)) {
            if (!file.is_regular_file()) continue;
            if (Lower(file.path().filename().wstring()).find(pattern) != std::wstring::npos) {
                paths.push_back(file.path().wstring());
            }
        }
    } catch (...) {
        return -1999;
    }
    return 0;
}

int DeletePrintSettingFiles(const ZULPrinterInfo* printer)
{
    if (!printer) return -1004;
    try {
        std::vector<std::wstring> paths;
        for (int id : {1000, 1001, 1003}) FindPrintSettingFiles(id, printer, paths);
        for (const std::wstring& path : paths) {
            try {
                if (std::filesystem::is_regular_file(path) && std::filesystem::remove(path)) {
                    ZUL_LOG_W(3, L"PrintSetting File Delete Success.[%s]", path.c_str());
                } else {
                    ZUL_LOG_W(3, L"PrintSetting File NotFound.[%s]", path.c_str());
                }
            } catch (const std::filesystem::filesystem_error& e) {
                ZUL_LOG_W(3, L"PrintSetting File Delete Failed.[%s] filesystem_error.what[%s]", path.c_str(),
                          static_cast<LPCWSTR>(CString(e.what())));
            } catch (...) {
                ZUL_LOG_W(3, L"PrintSetting File Delete Failed.[%s] GetLastError()[%d]", path.c_str(),
                          static_cast<int>(::GetLastError()));
            }
        }
    } catch (...) {
        return -1999;
    }
    return 0;
}

bool CheckSpoolEmptyAll(int* empty, int source)
{
    *empty = 1;
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    std::vector<std::wstring> queues;
    if (source == 1) {
        DWORD needed = 0, count = 0;
        spooler.EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed ? needed : 1);
        // A queue added by another program between the size and the list makes the list longer
        // than the buffer: asked again with the new size (a few times), not taken as a failure.
        bool listed = false;
        for (int attempt = 0; attempt < 4 && !listed; ++attempt) {
            listed = spooler.EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(),
                                          static_cast<DWORD>(buffer.size()), &needed, &count) != FALSE;
            if (listed || spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
            if (needed <= buffer.size()) {
                // No size given back with the failure: asked for it again.
                spooler.EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
            }
            buffer.assign(std::max<size_t>(needed, buffer.size() + 1), 0);
        }
        if (!listed) {
            ZUL_LOG(3, "Failed to EnumPrinters. Error=%d", static_cast<int>(spooler.GetLastError()));
            return false;
        }
        const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            if (printers[i].pPrinterName) queues.emplace_back(printers[i].pPrinterName);
        }
    } else {
        CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
        if (!db) {
            ZUL_LOG(3, "CPrinterDBAccessor::GetInstance Error");
            return false;
        }
        std::vector<ZULPrinterInfo> list;
        if (!db->GetPrinterList(list)) {
            ZUL_LOG(3, "Error : GetPrinterList");
            return false;
        }
        for (const ZULPrinterInfo& p : list) queues.emplace_back(p.wstrQueueName);
    }
    for (std::wstring& queue : queues) {
        HANDLE printer = nullptr;
        if (!spooler.OpenPrinter(&queue[0], &printer, nullptr)) {
            const DWORD error = spooler.GetLastError();
            ZUL_LOG(3, "OpenPrinter %d", static_cast<int>(error));
            // A queue deleted since the list was made holds no jobs; any other failure fails.
            if (error == ERROR_INVALID_PRINTER_NAME) continue;
            return false;
        }
        const kv::platform::SpoolerPrinter owned(spooler, printer);
        const bool queueEmpty = ZULUtilIsSpoolerQueueEmpty(printer);
        if (!queueEmpty) {
            ZUL_LOG_W(3, L"Spool Folder Not Empty [%s]", queue.c_str());
            *empty = 0;
            break;
        }
    }
    return true;
}

bool RunApplication(DWORD* exitCode, const CString& path, const CString& parameters)
{
    kv::platform::LaunchRequest request;
    request.verb = L"runas";
    request.file = static_cast<LPCWSTR>(path);
    request.parameters = static_cast<LPCWSTR>(parameters);
    request.show = SW_SHOW;
    DWORD error = 0;
    const kv::platform::UniqueHandle process = kv::platform::Launch(request, &error);
    if (!process) {
        ZUL_LOG(3, "Error : ShellExecuteEx %d", static_cast<int>(error));
        return false;
    }
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    if (exitCode) *exitCode = code;
    return true;
}

bool WriteErrorHistory(const CString& path, const std::vector<ErrorHistoryRow>* fatal,
                       const std::vector<ErrorHistoryRow>* normal)
{
    const std::vector<uint8_t> bytes = ErrorHistoryFileBytes(ErrorHistoryText(fatal, normal));
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        ZUL_LOG_W(3, L"FileOpen Error : %s", static_cast<LPCWSTR>(path));
        return false;
    }
    CFileException error;
    if (!file.Write(bytes.data(), static_cast<UINT>(bytes.size()), &error) || !file.Flush(&error)) {
        ZUL_LOG_W(3, L"FileWrite Error cause:%d error:0x%lx file:%s", error.m_cause,
                  static_cast<unsigned long>(error.m_lOsError), static_cast<LPCWSTR>(error.m_strFileName));
        file.Close();
        return false;
    }
    file.Close();
    return true;
}

bool GetYotItemList(const CString& queueName, int languageId, std::vector<YotItem>& list)
{
    CYotLink link(800);
    std::vector<wchar_t> name(kYotLinkPrinterNameChars, L'\0');
    lstrcpynW(name.data(), queueName, static_cast<int>(name.size()));
    std::vector<uint8_t> type(kYotLinkPrinterTypeSize, 0);
    if (const int32_t r = link.YOT_PrinterSpecifies(type.data(), name.data())) {
        ZUL_LOG(3, "Mainte GetYotItemList Error : YOT_PrinterSpecifies %d", static_cast<int>(r));
        return false;
    }
    // The driver's function table: a context at word 0, the set function at byte 40 and the
    // query function at byte 92. When the query says the texts' language can be chosen, item 230
    // sets it.
    const uint8_t* table = nullptr;
    std::memcpy(&table, type.data() + kYotLinkTableOffset, sizeof(table));
    if (table) {
        typedef int32_t(__cdecl * QueryFunction)(int32_t, int32_t, int32_t, void*, int32_t, void*, void*);
        typedef int32_t(__cdecl * SetFunction)(int32_t, void*, void*);
        void* context = nullptr;
        QueryFunction query = nullptr;
        SetFunction set = nullptr;
        std::memcpy(&context, table, sizeof(context));
        std::memcpy(&query, table + kYotLinkTableQueryOffset, sizeof(query));
        std::memcpy(&set, table + kYotLinkTableSetOffset, sizeof(set));
        if (query) {
            int32_t selectable = 2;
            query(2, 5, 0, nullptr, 4, &selectable, context);
            if (selectable == 1 && set) {
                int32_t block[15] = {};
                block[0] = languageId;
                set(230, block, context);
            }
        }
    }
    std::vector<uint8_t> range(kYotLinkRangeSize, 0);
    if (const int32_t r = link.YOT_GetRange(range.data())) {
        ZUL_LOG(3, "Mainte GetYotItemList Error : YOT_GetRange %d", static_cast<int>(r));
        return false;
    }
    for (uint32_t id : ReadYotRangeIds(range.data(), range.size())) {
        wchar_t text[kYotLinkStringChars] = {};
        link.YOT_GetString(text, 3, static_cast<int32_t>(id));
        list.push_back(YotItem{YotItemText(text, kYotLinkStringChars), id});
    }
    return true;
}

bool FindPaperTypeName(const CString& queueName, int languageId, int32_t paperType, CString& name)
{
    name.Empty();
    std::vector<YotItem> items;
    if (!GetYotItemList(queueName, languageId, items)) return false;
    for (const YotItem& item : items) {
        if (static_cast<int32_t>(item.Id) == paperType) {
            name = item.Text.c_str();
            break;
        }
    }
    return true;
}

namespace {

// The paper (driver id) as the printer's media number; none (logged) when it has none.
std::optional<int> PaperTypeToFirmware(int32_t paperType)
{
    int firmware = -1;
    const int converted = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, paperType, ZULIdUnitFW, &firmware);
    if (converted != 0 || firmware == -1) {
        ZUL_LOG(1, "ZULUtilConvertPrintModeID : %d : PaperType=%d", converted, static_cast<int>(paperType));
        return std::nullopt;
    }
    return firmware;
}

}  // namespace

bool GetPaperMaxLength(int32_t paperType, int32_t paperWidth, int32_t* maxLength)
{
    if (!maxLength) return false;
    const std::optional<int> firmware = PaperTypeToFirmware(paperType);
    if (!firmware) return false;
    int first = 0;
    int last = -1;
    const int range = ZULUtilGetCustomMediaIDRange(ZULIdUnitFW, &first, &last);
    if (range != 0) {
        ZUL_LOG(1, "ZULGetCustomMediaIdRange : %d : PaperType=%d", range, static_cast<int>(paperType));
        return false;
    }
    if (*firmware < first || *firmware > last) {
        int length = 0;
        const int code = ZULUtilGetMaxPaperLength(*firmware, paperWidth, &length);
        if (code != 0) {
            ZUL_LOG(1, "ZULGetPaperMaxLength Error : %d : PaperType=%d, PaperWidth=%d", code,
                    static_cast<int>(paperType), static_cast<int>(paperWidth));
            return false;
        }
        *maxLength = length;
        return true;
    }
    try {
        CZULCustomMediaParser parser;
        CustomMediaDefinition definitions;
        if (parser.GetAllMediaDefinitions(definitions) != 0) return false;
        const auto found = definitions.mapMedia.find(*firmware);
        if (found == definitions.mapMedia.end()) return false;
        *maxLength = static_cast<int32_t>(found->second.unPaperLength);
        return true;
    } catch (...) {
        ZUL_LOG(1, "GetCustomMediaDefinition");
        return false;
    }
}

int GetErrorHistoryFromMC(IMachineCtrlIF* machine, int kind, CMCVariant& result)
{
    const bool fatal = kind == 1;
    const uint32_t request = fatal ? MC_REQ_ST_GET_ERRORHISTORYFATAL : MC_REQ_ST_GET_ERRORHISTORYNORMAL;
    const uint32_t expected = fatal ? MCTag_MC_ErrorHistoryFatal : MCTag_MC_ErrorHistoryNormal;
    const char* name = fatal ? "MC_REQ_ST_GET_ERRORHISTORYFATAL" : "MC_REQ_ST_GET_ERRORHISTORYNORMAL";
    if (!machine) return -1004;
    const int reserved = result.Reserve(fatal ? 200 : 800, static_cast<int>(result.GetDataSize()));
    if (reserved != 0) return reserved;
    ZUL_LOG(3, "%s", name);
    CMCVariant in;
    const int code = machine->Request(request, in, result, true);
    if (code != 0) {
        ZUL_LOG(3, "%s Error : %d", name, code);
        return code;
    }
    // A printer whose history holds no entry answers every page without one: machine control
    // then gives no table at all. That is an empty table, not a failure.
    if (result.GetDataSize() == 0) {
        result.SetTag(expected);
        result.SetElements(static_cast<int>(kErrorHistoryEntrySize), 0);
        return 0;
    }
    if (result.GetTag() != expected) {
        ZUL_LOG(3, "%s Error : %d : Tag=%u", name, -1003, static_cast<unsigned>(result.GetTag()));
        return -1003;
    }
    return 0;
}

void ConvertHistoryDataNormal(const CZULErrorTblUtil* table, uint32_t errorCode, ErrorHistoryRow& row)
{
    row.ErrorID.clear();
    row.Details.clear();
    const std::optional<uint32_t> id = HistoryErrorTableId(errorCode);
    if (!id) {
        ZUL_LOG(3, "Error : Out of Range 0x%x", static_cast<unsigned>(errorCode));
        return;
    }
    if (!table) return;
    ZULErrorTableEntry entry;
    if (table->GetErrorInfo(*id, ZULErrorField_ErrorID | ZULErrorField_Message1, &entry) == 1) {
        row.ErrorID = entry.ErrorID;
        row.Details = entry.Message1;
    }
}
