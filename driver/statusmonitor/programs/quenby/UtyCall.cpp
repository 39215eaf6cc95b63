#include "driver/statusmonitor/programs/quenby/UtyCall.h"

#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/TrayRules.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include <cstring>
#include <cwchar>

namespace {
constexpr DWORD kUtilityEndWaitMs = 300000;
}  // namespace

CUtyCall::~CUtyCall() {
    // The semaphore is named: another process holding it open would otherwise find it taken
    // for good once this tray has ended.
    if (m_held && m_hSemaphore) ReleaseSemaphore(m_hSemaphore.get(), 1, nullptr);
}

bool CUtyCall::IsUtyCallMenu(const std::wstring& driver, const std::wstring& printer, const std::wstring& model,
                             const std::wstring& value) {
    if (driver.empty() || model.empty() || value.empty()) return false;
    CDatReader reader;
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + driver;
    const CStmString datName = reader.GetPrivateRegString(printer.c_str(), key.c_str(), L"Profile");
    StmRunLog().Str(L"CUtyCall::IsUtyCallMenu : csDatName", datName.c_str());
    if (datName.IsEmpty() || datName.GetLength() >= 260) return false;
    wchar_t utility[260] = {};
    GetPrivateProfileStringW(model.c_str(), L"UTILITY", L"", utility, 260, datName.c_str());
    return utility[0] != 0 && value.find(utility) != std::wstring::npos;
}

void CUtyCall::StartUtyCall(const std::wstring& printer, const std::wstring& value) {
    const std::wstring name = UtilitySemaphoreName(printer);
    StmRunLog().Str(L"Semaphore name", name.c_str());
    if (!m_hSemaphore) m_hSemaphore.reset(CreateSemaphoreW(nullptr, 1, 1, name.c_str()));
    if (!m_hSemaphore) return;
    if (WaitForSingleObject(m_hSemaphore.get(), 0) != WAIT_OBJECT_0) return;  // another utility runs
    std::wstring module;
    uint32_t id = 0;
    if (printer.size() >= 260 || !ParseUtilityValue(value, module, id)) {
        ReleaseSemaphore(m_hSemaphore.get(), 1, nullptr);
        return;
    }
    wcscpy(m_printer, printer.c_str());
    wcscpy(m_module, module.c_str());
    m_utilityId = id;
    m_hThread.reset(CreateThread(nullptr, 0, UtyCallThread, this, 0, nullptr));  // the last utility's handle goes
    if (!m_hThread) ReleaseSemaphore(m_hSemaphore.get(), 1, nullptr);
}

DWORD WINAPI CUtyCall::UtyCallThread(void* self) {
    static_cast<CUtyCall*>(self)->UtyCallMain();
    return 0;
}

void CUtyCall::UtyCallMain() {
    kv::platform::UniqueModule owned(LoadLibraryW(m_module));
    const HMODULE module = owned.get();
    if (module == nullptr) {
        StmRunLog().Text(L"Error LoadLibrary");
        ReleaseSemaphore(m_hSemaphore.get(), 1, nullptr);
        return;
    }
    using Entry = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
    const TrayUtilityEntry entry = UtilityEntryOf(m_utilityId);
    if (entry.entry != nullptr) {
        auto call = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, entry.entry)));
        if (call != nullptr) {
            std::wstring name(entry.entry, entry.entry + std::strlen(entry.entry));
            StmRunLog().Str(L"Enter", name.c_str());
            call(m_printer, m_text3, m_text1, m_text2);
            StmRunLog().Str(L"Exit", name.c_str());
            if (entry.counter != 0 && onCounter) onCounter(entry.counter);
        }
    } else {
        StmRunLog().Text(L"default");
    }
    owned.reset();  // unloaded before the next utility may start
    ReleaseSemaphore(m_hSemaphore.get(), 1, nullptr);
    StmRunLog().Text(L"Exit CUtyCall::UtyCallMain");
}

int CUtyCall::CheckUtyCall(bool wait) {
    // Held by the shutdown's wait: no utility runs (the shutdown's printer check still looks).
    if (!m_hSemaphore || m_held) return 1;
    if (wait) {
        // The process ends: the utility's own end, bounded so that a hung utility module does
        // not keep the tray (a real wait: the utility runs on real time).
        if (!m_held) m_held = WaitForSingleObject(m_hSemaphore.get(), kUtilityEndWaitMs) == WAIT_OBJECT_0;
        return 1;
    }
    if (WaitForSingleObject(m_hSemaphore.get(), 0) != WAIT_OBJECT_0) {
        StmRunLog().Text(L"Utility executing");
        return 0;
    }
    ReleaseSemaphore(m_hSemaphore.get(), 1, nullptr);
    StmRunLog().Text(L"Utility not executing");
    return 1;
}
