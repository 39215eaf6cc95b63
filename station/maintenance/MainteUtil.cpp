#include "station/maintenance/MainteUtil.h"

#include "station/common/ZULLog.h"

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

bool WriteErrorHistory(const CString& path, const std::vector<ErrorHistoryRow>* fatal,
                       const std::vector<ErrorHistoryRow>* normal)
{
    const std::vector<uint8_t> bytes = ErrorHistoryFileBytes(ErrorHistoryText(fatal, normal));
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        ZUL_LOG_W(3, L"FileOpen Error : %s", static_cast<LPCWSTR>(path));
        return false;
    }
    // The framework's file reports a failed write by its result; the cause is the system's error.
    if (!file.Write(bytes.data(), static_cast<UINT>(bytes.size())) || !file.Flush()) {
        const DWORD error = ::GetLastError();
        ZUL_LOG_W(3, L"FileWrite Error cause:%d error:0x%lx file:%s", 0, static_cast<unsigned long>(error),
                  static_cast<LPCWSTR>(path));
        file.Close();
        return false;
    }
    file.Close();
    return true;
}
