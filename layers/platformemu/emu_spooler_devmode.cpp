// The emulated driver's document settings (DocumentPropertiesW): a DEVMODE of the emulated
// driver with a private part of its own, the caller's public fields merged in, a scripted
// sheet for DM_IN_PROMPT, and the journal of the calls, with their control functions.
#include "layers/platformemu/emu_spooler.h"

#include "layers/platformemu/emu_spooler_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace kvpe {

namespace {

// The scripted document sheet and the DocumentPropertiesW calls so far (under g_lock).
struct DocumentSheetScript {
    LONG answer = IDCANCEL;
    short copies = 0;
    bool hideDefault = false;
    int shown = 0;
    std::vector<KvPeDocumentPropertiesCall> calls;
};
DocumentSheetScript& DocumentSheet()
{
    static auto* script = new DocumentSheetScript();  // kept for the life of the process
    return *script;
}

// The emulated driver's DEVMODE: the public part and a private part of its own.
constexpr WORD kEmuDriverExtra = 8;
constexpr char kEmuDriverMark[kEmuDriverExtra] = {'K', 'V', 'E', 'M', 'U', 'D', 'R', 'V'};

void DefaultDevMode(const std::wstring& printer, DEVMODEW* out)
{
    std::memset(out, 0, sizeof(DEVMODEW) + kEmuDriverExtra);
    lstrcpynW(out->dmDeviceName, printer.c_str(), CCHDEVICENAME);
    out->dmSpecVersion = DM_SPECVERSION;
    out->dmSize = sizeof(DEVMODEW);
    out->dmDriverExtra = kEmuDriverExtra;
    out->dmFields = DM_ORIENTATION | DM_COPIES;
    out->dmOrientation = DMORIENT_PORTRAIT;
    out->dmCopies = 1;
    std::memcpy(reinterpret_cast<BYTE*>(out) + sizeof(DEVMODEW), kEmuDriverMark, kEmuDriverExtra);
}

}  // namespace

bool HideDefaultDevMode()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return DocumentSheet().hideDefault;
}

LONG WINAPI EmuDocumentPropertiesW(HWND owner, HANDLE printer, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                                   DWORD mode)
{
    KvPeDocumentPropertiesCall call{};
    call.mode = mode;
    call.owner = owner != nullptr;
    call.input = input != nullptr && (mode & DM_IN_BUFFER) != 0;
    OpenHandle h;
    const bool known = FindHandle(printer, h);
    lstrcpynW(call.printer, known ? h.printer.c_str() : (device ? device : L""), 128);
    auto answer = [&](LONG result) {
        call.result = result;
        std::lock_guard<std::mutex> lock(g_lock);
        DocumentSheet().calls.push_back(call);
        return result;
    };
    if (!known) {
        SetLastError(ERROR_INVALID_HANDLE);
        return answer(-1);
    }
    if (Injected(L"DocumentProperties")) return answer(-1);
    const LONG size = static_cast<LONG>(sizeof(DEVMODEW) + kEmuDriverExtra);
    if (mode == 0) return answer(size);
    std::vector<BYTE> settings(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(settings.data());
    DefaultDevMode(h.printer, dm);
    // Merged from the caller's DEVMODE: the public fields it sets, its private part when it is ours.
    if (call.input && input->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
        const size_t publicSize = std::min<size_t>(input->dmSize, sizeof(DEVMODEW));
        std::memcpy(settings.data(), input, publicSize);
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kEmuDriverExtra;
        dm->dmSpecVersion = DM_SPECVERSION;
    }
    LONG result = IDOK;
    if ((mode & DM_IN_PROMPT) != 0) {
        DocumentSheetScript script;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            script = DocumentSheet();
            ++DocumentSheet().shown;
        }
        result = script.answer;
        if (result == IDOK && script.copies > 0) {
            dm->dmCopies = script.copies;
            dm->dmFields |= DM_COPIES;
        }
    }
    if (result == IDOK && (mode & DM_OUT_BUFFER) != 0) {
        if (output == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return answer(-1);
        }
        std::memcpy(output, settings.data(), settings.size());
    }
    return answer(result);
}

}  // namespace kvpe

extern "C" int KvPeScriptDocumentSheet(LONG answer, short copies, BOOL hideDefault)
{
    if (answer != IDOK && answer != IDCANCEL) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    kvpe::DocumentSheet().answer = answer;
    kvpe::DocumentSheet().copies = copies;
    kvpe::DocumentSheet().hideDefault = hideDefault != FALSE;
    return KVPE_OK;
}

extern "C" DWORD KvPeDocumentPropertiesCallCount(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    return static_cast<DWORD>(kvpe::DocumentSheet().calls.size());
}

extern "C" int KvPeGetDocumentPropertiesCall(DWORD index, KvPeDocumentPropertiesCall* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    const auto& calls = kvpe::DocumentSheet().calls;
    if (index >= calls.size()) return KVPE_NOT_FOUND;
    *out = calls[index];
    return KVPE_OK;
}

extern "C" int KvPeClearDocumentPropertiesCalls(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    kvpe::DocumentSheet() = kvpe::DocumentSheetScript{};
    return KVPE_OK;
}
