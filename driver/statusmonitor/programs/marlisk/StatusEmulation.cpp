#include "driver/statusmonitor/programs/marlisk/StatusEmulation.h"

#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "driver/statusmonitor/programs/common/EmulationArgs.h"
#include "driver/statusmonitor/programs/common/InfFile.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <vector>

namespace {

using CreateKeyFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, HKEY*, DWORD*);
using SetValueFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
using CloseKeyFn = LONG(WINAPI*)(HKEY);

struct Emulation {
    EmulationArgs args;
    std::wstring printer, commaName, key;
    kv::platform::UniqueModule registry;
    CreateKeyFn create = nullptr;
    SetValueFn set = nullptr;
    CloseKeyFn close = nullptr;
};

// One value under the target key (created or opened, written, closed); the "*P" form writes to
// the printer's driver data through the spooler.
void Write(Emulation& e, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    if (e.args.form == 'P') {
        // Through the spooler seam, which opens and closes the queue.
        const kv::platform::SpoolerPrinter h(e.printer.c_str(), PRINTER_ALL_ACCESS);
        if (!h) return;
        h.spooler().SetPrinterDataEx(h.get(), L"PrinterDriverData", name, type,
                                     static_cast<LPBYTE>(const_cast<void*>(data)), size);
        return;
    }
    HKEY key = nullptr;  // the registry module's key, closed through its own close function
    DWORD disposition = 0;
    if (e.create(HKEY_LOCAL_MACHINE, e.key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, &disposition) != 0)
        return;
    e.set(key, name, 0, type, static_cast<const BYTE*>(data), size);
    e.close(key);
}

void WriteText(Emulation& e, const wchar_t* name, const std::wstring& text) {
    Write(e, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

void Outcome(Emulation& e, DWORD flag, const wchar_t* text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    Write(e, L"RYX_TIME", REG_BINARY, &now, sizeof now);
    WriteText(e, L"RYX_DEBUG", text);
    Write(e, L"RYX_FLAG", REG_BINARY, &flag, sizeof flag);  // last: a reader takes the values once it is set
}

// The status module's file named by the DAT file: "PRNDLL" of the model's section, the model
// from the "Install" section's REGENTER of "ModelID". A bare file name only.
std::wstring StatusModuleOfDat(const std::wstring& dat) {
    CInfFile inf;
    if (!inf.Open(dat.c_str(), L"Install")) return std::wstring();
    std::wstring model;
    CStmString key;
    while (inf.ReadNext(key)) {
        if (_wcsicmp(key.c_str(), L"REGENTER") != 0) continue;
        if (_wcsicmp(StripQuotes(inf.Value(2)).c_str(), L"ModelID") == 0) {
            model = StripQuotes(inf.Value(3)).c_str();
            break;
        }
    }
    if (!model.empty() && model[0] == L'\\') model.erase(0, 1);
    if (model.empty() || model.size() > 63) return std::wstring();
    CInfFile section;
    if (!section.Open(dat.c_str(), model.c_str()) || !section.Read(L"PRNDLL")) return std::wstring();
    const std::wstring module = StripQuotes(section.Value(1)).c_str();
    if (module.empty() || module.find_first_of(L"\\/:") != std::wstring::npos || module.find(L"..") != std::wstring::npos)
        return std::wstring();
    return module;
}

void Tick(Emulation& e) {
    const std::wstring folder = CDatReader::GetDriverDirectory(e.printer.c_str()).c_str();
    CDatReader reader;
    CStmString dat;
    const std::wstring module = !folder.empty() && reader.GetDatFilePath(e.printer.c_str(), dat) ? StatusModuleOfDat(dat.c_str())
                                                                                                : std::wstring();
    if (module.empty()) {
        Outcome(e, 1, L"Failed to get STM File Name");
        return;
    }
    WriteText(e, L"RYX_DEBUG2", e.args.module);
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    kv::platform::UniqueModule status(LoadLibraryW((path + module).c_str()));
    if (!status) {
        Outcome(e, 1, L"Failed to load Quorel Status Func DLL");
        return;
    }
    const auto get = reinterpret_cast<decltype(&PrGetPrinterStatus2)>(
        reinterpret_cast<void*>(GetProcAddress(status.get(), "PrGetPrinterStatus2")));
    const auto release = reinterpret_cast<decltype(&PrReleasePrinterStatus)>(
        reinterpret_cast<void*>(GetProcAddress(status.get(), "PrReleasePrinterStatus")));
    if (get == nullptr) {
        Outcome(e, 1, L"Failed to get Quorel Status Func Address");
        return;
    }
    BYTE* reply = nullptr;
    BYTE genuine = 0;
    const int size = get(e.printer.c_str(), &reply, &genuine);
    if (size <= 0 || reply == nullptr) {
        Outcome(e, 1, size <= 0 ? L"Failed to get Status" : L"Failed to get Status (no reply)");
        return;
    }
    Write(e, L"RYX_STATUS", REG_BINARY, reply, static_cast<DWORD>(size));
    if (release != nullptr) release(reply);
    Outcome(e, 2, L"Success to get Status");
}

LRESULT CALLBACK StatusEmulationWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* e = reinterpret_cast<Emulation*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_CREATE: {
        e = static_cast<Emulation*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(e));
        CDriverPathInfo paths;
        CStmString module;
        if (e != nullptr && paths.GetVantryModulePath(e->printer.c_str(), module)) e->registry.reset(LoadLibraryW(module));
        if (e != nullptr && e->registry) {
            e->create = reinterpret_cast<CreateKeyFn>(reinterpret_cast<void*>(GetProcAddress(e->registry.get(), MAKEINTRESOURCEA(2))));
            e->set = reinterpret_cast<SetValueFn>(reinterpret_cast<void*>(GetProcAddress(e->registry.get(), MAKEINTRESOURCEA(15))));
            e->close = reinterpret_cast<CloseKeyFn>(reinterpret_cast<void*>(GetProcAddress(e->registry.get(), MAKEINTRESOURCEA(7))));
        }
        if (e == nullptr || !e->create || !e->set || !e->close) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        SetTimer(window, 1, 50, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (w == 1 && e != nullptr) {
            KillTimer(window, 1);
            Tick(*e);
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        if (e != nullptr) e->registry.reset();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace

size_t BuildEmulationCommandLine(const wchar_t* printer, const wchar_t* driver, std::wstring& out, bool write,
                                 std::wstring& file) {
    out.clear();
    CDatReader reader;
    CStmString vif;
    wchar_t module[261] = {};
    if (reader.GetVifPathByPrinter(printer, vif))
        GetPrivateProfileStringW(L"User Mode Printer Driver Information", kEmulationModuleKey, L"", module, 261, vif);
    const std::wstring text = EmulationKeyText(driver != nullptr ? driver : L"", printer != nullptr ? printer : L"");
    if (text.size() >= 520) return 0;
    if (write) {
        std::vector<wchar_t> padded(520, 0);  // 1040 bytes
        std::copy(text.begin(), text.end(), padded.begin());
        CTempFile temp;
        DWORD written = 0;
        if (!temp.Write(padded.data(), 1040, &written) || written != 1040 || temp.Name() == nullptr) return 0;
        file = temp.Name();
    }
    if (file.empty()) return 0;
    const size_t slash = file.rfind(L'\\');
    const std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
    out = L"*A\"" + std::wstring(module) + L"\" \"" + name + L"\" *T\"@\"";
    return out.size() < 1040 ? out.size() + 1 : 0;
}

int RunStatusEmulation(HINSTANCE instance, const wchar_t* commandLine, int show) {
    Emulation e;
    if (!ParseEmulationArgs(commandLine != nullptr ? commandLine : L"", e.args)) return 0;
    if (e.args.form == 'P') {
        e.printer = e.args.printer;
    } else {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathW(MAX_PATH, temp);
        if (n == 0 || n > 259) return 0;
        std::wstring path(temp);
        if (path.back() != L'\\') path += L'\\';
        path += e.args.paramFile;
        std::vector<char> bytes(262, 0);
        {
            kv::platform::UniqueHandle f(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            if (!f || f.get() == INVALID_HANDLE_VALUE) return 0;
            DWORD read = 0;
            ReadFile(f.get(), bytes.data(), 260, &read, nullptr);
        }
        kv::platform::CurrentFiles().DeleteFile(path.c_str());
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()));
        if (!SplitEmulationKey(text, e.args.separator, e.key, e.commaName)) return 0;
        // The printer: the comma form back to its backslashes.
        e.printer = e.commaName;
        for (wchar_t& c : e.printer)
            if (c == L',') c = L'\\';
    }
    const std::wstring objects = e.args.form == 'P' ? std::wstring() : e.commaName;
    kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, (L"Local\\" + std::wstring(kEmulationWord) + L"_MUTEX_" + objects).c_str()));
    bool owned = false;
    if (mutex) {
        const DWORD r = WaitForSingleObject(mutex.get(), 0);
        if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return 0;
        owned = true;
    }
    kv::platform::UniqueHandle marker(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 30,
                                                         (L"Local\\" + std::wstring(kEmulationWord) + L"_MMF_" + objects).c_str()));
    if (!marker || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (owned) ReleaseMutex(mutex.get());
        return 0;
    }
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StatusEmulationWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kEmulationWord;
    RegisterClassW(&wc);
    HWND window = CreateWindowW(kEmulationWord, kEmulationTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr,
                                nullptr, instance, &e);
    int code = 0;
    if (window != nullptr) {
        ShowWindow(window, show);
        ShowWindow(window, SW_HIDE);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    if (owned) ReleaseMutex(mutex.get());
    return code;
}

void StatusEmulation(const CStmParam& param) {
    StmRunLog().Text(L"Imitate QYIBSR");
    std::wstring line, file;
    if (BuildEmulationCommandLine(param.m_strPrinter, param.m_strDriver, line, true, file) < 1) {
        if (!file.empty()) DeleteFileW(file.c_str());
        return;
    }
    StmRunLog().Str(L"pCmdLine", line.c_str());
    RunStatusEmulation(GetModuleHandleW(nullptr), line.c_str(), SW_HIDE);
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(file.c_str());
}
