#include "driver/statusmonitor/programs/marlisk/Dispatch.h"

#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmUtil.h"

#include "platform/handles.h"

#include <winspool.h>

#include <string>
#include <vector>

namespace {

void Message(const wchar_t* text) { StmMessageBox(nullptr, text, StmProductCaption(), MB_OK); }

struct Printer {
    std::wstring printer, driver, port, model;
};

Printer Identity(const CStmParam& p) { return {p.m_strPrinter.c_str(), p.m_strDriver.c_str(), p.m_strPort.c_str(), p.m_strModelId.c_str()}; }

void LogIdentity(const wchar_t* name, const Printer& id) {
    CRunLog& log = StmRunLog();
    log.Text(name);
    log.Str(L"PrinterName", id.printer.c_str());
    log.Str(L"DriverName", id.driver.c_str());
    log.Str(L"PortName", id.port.c_str());
    log.Str(L"ModelID", id.model.c_str());
}

// The status module's path; false when it is not found or does not exist. With the retry a
// failed lookup is asked again with the printer's name on its server (after the last backslash).
bool StatusModulePath(const Printer& id, bool retry, std::wstring& path) {
    wchar_t out[kStmPathChars] = {};
    if (!GetPrnDllPath(out, kStmPathChars, id.driver.c_str(), id.model.c_str(), id.printer.c_str())) {
        if (!retry) return false;
        StmRunLog().Text(L"Error GetProcPath(1)");
        const size_t slash = id.printer.rfind(L'\\');
        if (slash == std::wstring::npos) return false;
        const std::wstring share = id.printer.substr(slash + 1);
        if (!GetPrnDllPath(out, kStmPathChars, id.driver.c_str(), id.model.c_str(), share.c_str())) return false;
    }
    if (!FileExists(out)) {
        StmRunLog().Text(L"Error CheckExistFile");
        return false;
    }
    path = out;
    return true;
}

// Loads the module for one call: the entry point bound by name, called by `call`; `missing`
// when the export is not there; 2 (after the message, when asked) when loading fails.
template <class F, class Call>
int CallEntry(const std::wstring& module, const char* name, int missing, bool message, Call call) {
    kv::platform::UniqueModule library(LoadLibraryW(module.c_str()));
    if (!library) {
        if (message) Message(kNoInformationText);
        return 2;
    }
    const auto entry = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
    if (entry == nullptr) return missing;
    return call(entry);
}

// Steps 2 and 4 of the common sequence: false (2 to answer) without a port or a module.
bool Prepare(const Printer& id, bool portCheck, bool portMessage, bool retry, std::wstring& module) {
    if (portCheck && id.port.empty()) {
        if (portMessage) Message(kNoInformationText);
        return false;
    }
    return StatusModulePath(id, retry, module);
}

std::wstring Opt(const CStmString& s) { return s.c_str(); }

}  // namespace

int ViewModeOfKind(int kind) {
    switch (kind) {
    case 1: return 2;
    case 2: return 1;
    case 4: return 3;
    case 5: return 7;
    default: return 0;
    }
}

int ProcExecute(const CStmParam& param, int kind, const BYTE* block) {
    const Printer id = Identity(param);
    LogIdentity(L"ProcExecute", id);
    if (id.port.empty()) {
        Message(kNoInformationText);
        return 2;
    }
    wchar_t profile[kStmPathChars] = {}, resource[kStmPathChars] = {};
    if (!GetProfilePath(profile, id.driver.c_str(), id.model.c_str(), id.printer.c_str()) || !FileExists(profile))
        return 2;
    CMultiLangCtrl language(id.printer.c_str(), id.driver.c_str(), id.model.c_str());
    if (!language.GetUiResourcePath(resource, kStmPathChars, id.driver.c_str(), id.model.c_str(), id.printer.c_str()) ||
        !FileExists(resource))
        return 2;
    std::wstring module;
    if (!StatusModulePath(id, false, module)) return 2;
    if (kind == 0)
        return CallEntry<decltype(&PrStartPreference)>(module, "PrStartPreference", 0, true, [&](auto entry) {
            return entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str(), profile, resource);
        });
    const DWORD size = block != nullptr ? static_cast<DWORD>(block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24) : 0;
    return CallEntry<decltype(&PrStartView)>(module, "PrStartView", 0, true, [&](auto entry) {
        return entry(ViewModeOfKind(kind), id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str(),
                     profile, resource, block, size);
    });
}

int SpoolJobUI(const CStmParam& param) {
    const Printer id = Identity(param);
    StmRunLog().Text(L"SpoolJobUI");
    std::wstring module;
    if (!StatusModulePath(id, false, module)) return 2;
    const HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(param.m_qwHwnd));
    return CallEntry<decltype(&PrDisplaySpoolJob)>(module, "PrDisplaySpoolJob", 2, true,
                                                   [&](auto entry) { return entry(id.printer.c_str(), owner); });
}

namespace {

int IdentityDialog(const CStmParam& param, const wchar_t* logName, const char* exportName, bool silent) {
    const Printer id = Identity(param);
    LogIdentity(logName, id);
    std::wstring module;
    if (!Prepare(id, true, !silent, false, module)) return 2;
    return CallEntry<decltype(&PrEntryIconDlg)>(module, exportName, 2, !silent, [&](auto entry) {
        return entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str());
    });
}

}  // namespace

int EntryIconDlg(const CStmParam& param) { return IdentityDialog(param, L"EntryIconDlg", "PrEntryIconDlg", false); }
int FirstPromoDlg(const CStmParam& param) { return IdentityDialog(param, L"FirstPromoDlg", "PrFirstPromoDlg", false); }
int PrintNotifyDlg(const CStmParam& param) { return IdentityDialog(param, L"PrintNotifyDlg", "PrPrintNotifyDlg", true); }

int ProcExecute2(const CStmParam& param, int kind) {
    const Printer id = Identity(param);
    LogIdentity(L"ProcExecute2", id);
    std::wstring module;
    if (!Prepare(id, false, false, true, module)) return 2;
    switch (kind) {
    case 0:
        return CallEntry<decltype(&PrDocumentProperties)>(module, "PrDocumentProperties", 0, true,
                                                          [&](auto entry) { return entry(id.printer.c_str()); });
    case 1:
        return CallEntry<decltype(&PrIconInstall)>(module, "PrIconInstall", 0, true, [&](auto entry) {
            return entry(id.printer.c_str(), id.driver.c_str(), id.model.c_str());
        });
    case 2: {
        const std::wstring t = Opt(param.m_strT), l = Opt(param.m_strL), n = Opt(param.m_strN), ic = Opt(param.m_strIC);
        return CallEntry<decltype(&PrTrelmoPopUp)>(module, "PrTrelmoPopUp", 0, true, [&](auto entry) {
            return entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str(), t.c_str(), l.c_str(),
                         n.c_str(), ic.c_str());
        });
    }
    case 3: {
        const std::wstring t = Opt(param.m_strT), l = Opt(param.m_strL), n = Opt(param.m_strN), ic = Opt(param.m_strIC),
                           cn = Opt(param.m_strCN), tc = Opt(param.m_strTC);
        const IoParamInfo2 parameters{t.c_str(), l.c_str(), n.c_str(), ic.c_str(), cn.c_str(), tc.c_str()};
        return CallEntry<decltype(&PrSmrtTrelmoPopUp)>(module, "PrSmrtTrelmoPopUp", 0, true, [&](auto entry) {
            return static_cast<int>(
                entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str(), &parameters));
        });
    }
    default: return 2;
    }
}

int ProcExecute3(const CStmParam& param) {
    const Printer id = Identity(param);
    LogIdentity(L"ProcExecute3", id);
    std::wstring module;
    if (!Prepare(id, false, false, false, module)) return 2;
    const std::wstring x = Opt(param.m_strX), ps = Opt(param.m_strPS);
    return CallEntry<decltype(&PrPackagePopUp)>(module, "PrPackagePopUp", 0, false, [&](auto entry) {
        return entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str(), x.c_str(), ps.c_str());
    });
}

int ProcExecMaintenance(const CStmParam& param) {
    const Printer id = Identity(param);
    LogIdentity(L"ProcExecMaintenance", id);
    std::wstring module;
    if (!Prepare(id, false, false, true, module)) return 2;
    return CallEntry<decltype(&PrMaintenancePopUp)>(module, "PrMaintenancePopUp", 0, true, [&](auto entry) {
        return static_cast<int>(entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str()));
    });
}

int ProcExecMaintenanceFY11(const CStmParam& param) {
    const Printer id = Identity(param);
    LogIdentity(L"ProcExecMaintenanceFY11", id);
    std::wstring module;
    if (!Prepare(id, false, false, true, module)) return 2;
    const std::wstring wpb = Opt(param.m_strWPB);
    return CallEntry<decltype(&PrMaintenancePopUpFY11)>(module, "PrMaintenancePopUpFY11", 0, true, [&](auto entry) {
        return static_cast<int>(
            entry(id.printer.c_str(), id.driver.c_str(), id.port.c_str(), id.model.c_str(), wpb.c_str()));
    });
}

namespace {

// The first local printer or connection whose driver is exactly the given one; empty when none.
std::wstring FirstPrinterOfDriver(const std::wstring& driver) {
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return std::wstring();
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return std::wstring();
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (info[i].pDriverName != nullptr && info[i].pPrinterName != nullptr && driver == info[i].pDriverName)
            return info[i].pPrinterName;
    return std::wstring();
}

}  // namespace

int ProcExecTrelmShCut(const CStmParam& param) {
    Printer id = Identity(param);
    StmRunLog().Text(L"ProcExecTrelmShCut");
    id.printer = FirstPrinterOfDriver(id.driver);
    StmRunLog().Str(L"Printer(Friendly)", id.printer.c_str());
    {
        CQyOpenPrinter guard;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (id.printer.empty() || guard.QyOpenPrinter(id.printer.c_str(), &printer, &defaults) != 1) {
            Message(kInstallerRunningText);
            return 2;
        }
        guard.QyClosePrinter(printer);
    }
    std::wstring module;
    if (!StatusModulePath(id, true, module)) return 2;
    const std::wstring t = Opt(param.m_strT);
    return CallEntry<decltype(&PrTrelmSameDrvs)>(module, "PrTrelmSameDrvs", 0, false, [&](auto entry) {
        return entry(id.driver.c_str(), id.model.c_str(), t.c_str());
    });
}
