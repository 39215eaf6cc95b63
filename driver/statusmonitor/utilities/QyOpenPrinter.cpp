#include "driver/statusmonitor/utilities/QyOpenPrinter.h"

#include "platform/device_context.h"
#include "platform/handles.h"
#include "platform/spooler.h"

#include <sddl.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The common library's restricted list: wait and query for everyone, all for system and administrators.
constexpr wchar_t kRestrictedMutexAccess[] = L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)";

std::string ToAnsi(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FormatV(const wchar_t* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = _vscwprintf(format, copy);
    va_end(copy);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n) + 1, L'\0');
    _vsnwprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

bool DriverInstallerRunning() {
    kv::platform::UniqueHandle installer(OpenMutexW(SYNCHRONIZE, FALSE, kInstallerMutexName));
    return static_cast<bool>(installer);
}

CStmString COpenPrinterLog::GetCommonAppDataPath() {
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return CStmString();
    if (wcsnlen(path, MAX_PATH + 1) > MAX_PATH) return CStmString();
    return CStmString(path);
}

CStmString COpenPrinterLog::GetModuleName() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* slash = wcsrchr(path, L'\\');
    return CStmString(slash != nullptr ? slash + 1 : path);
}

COpenPrinterLog::COpenPrinterLog() {
    CStmString folder = GetCommonAppDataPath();
    if (folder.IsEmpty()) return;
    folder += L"\\Norda";
    if (folder.GetLength() == 0 || folder.c_str()[folder.GetLength() - 1] != L'\\') folder += L"\\";
    m_strPath = folder + L"QYOPENPRINTER.log";
    m_bEnabled = GetFileAttributesW(m_strPath) != INVALID_FILE_ATTRIBUTES;
}

void COpenPrinterLog::Write(const wchar_t* format, ...) {
    if (!m_bEnabled || m_strPath.IsEmpty() || format == nullptr) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t prefix[400];
    _snwprintf(prefix, 400, L"%04d/%02d/%02d %02d:%02d:%02d PrcID=%08ld ThrID=%08ld MName=%s: ", t.wYear, t.wMonth, t.wDay,
               t.wHour, t.wMinute, t.wSecond, static_cast<long>(GetCurrentProcessId()),
               static_cast<long>(GetCurrentThreadId()), GetModuleName().c_str());
    prefix[399] = L'\0';
    va_list args;
    va_start(args, format);
    std::wstring line = std::wstring(prefix) + FormatV(format, args);
    va_end(args);
    // Line ends CR LF.
    std::wstring text;
    for (wchar_t c : line) {
        if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
        text += c;
    }
    const std::string bytes = ToAnsi(text);
    kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kOpenPrinterLogMutexName));
    if (!mutex) return;
    const DWORD wait = WaitForSingleObject(mutex.get(), kOpenPrinterLogWaitMs);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return;
    {
        kv::platform::UniqueHandle file(CreateFileW(m_strPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() != INVALID_HANDLE_VALUE && file.get() != nullptr) {
            DWORD written = 0;
            WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        }
    }
    ReleaseMutex(mutex.get());
}

CQyOpenPrinter::~CQyOpenPrinter() = default;

int CQyOpenPrinter::Enter(const wchar_t* refusedFormat, const wchar_t* name, const wchar_t* noMutexText) {
    if (DriverInstallerRunning()) {
        m_log.Write(refusedFormat, name != nullptr ? name : L"");
        return -1;
    }
    if (m_hMutex) return 1;  // one guard, one handle
    kv::platform::UniqueLocal descriptor;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kRestrictedMutexAccess, SDDL_REVISION_1, descriptor.put(), nullptr)) {
        sa.lpSecurityDescriptor = descriptor.get();
        attributes = &sa;
    }
    m_hMutex.reset(CreateMutexW(attributes, FALSE, kOmataseMutexName));
    if (!m_hMutex) {
        m_log.Write(noMutexText);
        return -2;
    }
    return 1;
}

void CQyOpenPrinter::ReleaseMutexHandle(const wchar_t* failFormat) {
    if (!m_hMutex) return;
    // Closed by hand: a close that fails is logged, and the guard keeps the handle.
    const HANDLE mutex = m_hMutex.release();
    if (!CloseHandle(mutex)) {
        m_hMutex.reset(mutex);
        m_log.Write(failFormat, static_cast<int>(reinterpret_cast<INT_PTR>(mutex)));
    }
}

int CQyOpenPrinter::QyOpenPrinter(const wchar_t* printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
    auto& spooler = kv::platform::CurrentSpooler();
    if (printer == nullptr) return 0;
    *printer = nullptr;
    if (m_bBypass) return spooler.OpenPrinter(const_cast<LPWSTR>(printerName), printer, defaults) ? 1 : 0;
    const int entered = Enter(L"OpenPrinter fail [Install Right Now] PrnName=[%s]\n", printerName,
                              L"OpenPrinter fail [Create Mutex Fail]\n");
    if (entered != 1) return entered;
    if (spooler.OpenPrinter(const_cast<LPWSTR>(printerName), printer, defaults)) {
        m_log.Write(L"OpenPriner PrnName[%s] hPrn[%ld]\n", printerName != nullptr ? printerName : L"",
                    static_cast<long>(reinterpret_cast<INT_PTR>(*printer)));
        return 1;
    }
    *printer = nullptr;
    m_log.Write(L"OpenPrinter fail [API fail]\n");
    ReleaseMutexHandle(L"!Close Mutex Fail hMutex=[%d] \n");
    return 0;
}

BOOL CQyOpenPrinter::QyClosePrinter(HANDLE printer) {
    auto& spooler = kv::platform::CurrentSpooler();
    BOOL result = TRUE;
    if (printer != nullptr) {
        result = spooler.ClosePrinter(printer);
        if (result && !m_bBypass) m_log.Write(L"ClosePriner hPrinter[%ld]\n", static_cast<long>(reinterpret_cast<INT_PTR>(printer)));
    }
    if (!m_bBypass) ReleaseMutexHandle(L"Close Mutex Fail hMutex=[%d] \n");
    return result;
}

HDC QyCreateDCGuarded(CQyOpenPrinter& guard, const wchar_t* device, const DEVMODEW* devmode) {
    if (guard.Enter(L"CreateDC Fail [Install Right Now] PrnName=[%s]\n", device, L"CreateDC Fail [Create Mutex Fail]\n") != 1)
        return nullptr;
    HDC dc = kv::platform::CreatePrinterDC(nullptr, device, devmode);  // the device-context seam
    if (dc != nullptr) {
        guard.m_log.Write(L"CreateDC driver[%s] PrnName[%s] hDC[%ld]\n", L"", device != nullptr ? device : L"",
                          static_cast<long>(reinterpret_cast<INT_PTR>(dc)));
        return dc;
    }
    guard.m_log.Write(L"CreateDC fail [API fail] driver[%s] prnName[%s]\n", L"", device != nullptr ? device : L"");
    guard.ReleaseMutexHandle(L"!Close Mutex Fail hMutex=[%d] \n");
    return nullptr;
}

BOOL QyDeleteDCGuarded(CQyOpenPrinter& guard, HDC dc) {
    BOOL result = TRUE;
    if (dc != nullptr) {
        result = kv::platform::DeletePrinterDC(dc);
        if (result) guard.m_log.Write(L"DeleteDC hDC[%ld]\n", static_cast<long>(reinterpret_cast<INT_PTR>(dc)));
    }
    guard.ReleaseMutexHandle(L"Close Mutex Fail hMutex=[%d] \n");
    return result;
}
