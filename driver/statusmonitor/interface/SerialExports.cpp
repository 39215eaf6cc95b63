// The serial id exports: the serial read from the printer and kept under HKEY_LOCAL_MACHINE
// ("SOFTWARE\Norda\PRINTER\<driver>\<printer>", through the usage-data registry layer), served
// from there when the printer cannot answer or when only the kept serial is asked for.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/FY08Printer.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <vector>

namespace {

CStmString SerialKey(const wchar_t* printer, bool& haveDriver) {
    wchar_t driver[MAX_PATH] = {};
    haveDriver = GetPrinterDriverName(printer, driver, MAX_PATH) && driver[0] != 0;
    CStmString key;
    key.Format(L"%s%s\\%s", L"SOFTWARE\\Norda\\PRINTER\\", driver, printer);
    return key;
}

// The registry layer opened for the call and closed at its end (when this call opened it).
struct RegistryLayer {
    bool opened = false;
    bool ok = false;
    explicit RegistryLayer(const wchar_t* printer) {
        if (VantryRegistry::IsInitialized()) {
            ok = true;
            return;
        }
        ok = VantryRegistry::Initialize(1, printer) >= 0;
        opened = ok;
    }
    ~RegistryLayer() {
        if (opened) VantryRegistry::Close();
    }
};

}  // namespace

int WINAPI PrGetSerialID(LPCWSTR printer, BYTE* serial, DWORD* size, BYTE* kind) {
    CStmTrace trace(L"PrGetSerialID");
    CFY08Printer worker;
    int32_t result = worker.GetSerialID(printer, serial, size, kind);
    trace.Trace(L"PrGetSerialID : nResult=%d\n", result);
    if (result >= 1) {
        bool haveDriver = false;
        const CStmString key = SerialKey(printer, haveDriver);
        if (!haveDriver) {
            trace.Trace(L"ERROR : DriverName is empty\n");
            return -52;
        }
        RegistryLayer layer(printer);
        if (!layer.ok) {
            trace.Trace(L"ERROR : VantryRegistry::Initialize\n");
            return result;
        }
        CVantryRegKey kept;
        kept.Create(key, KEY_WRITE);
        if (!kept.IsOpen()) {
            trace.Trace(L"ERROR : IsOpen=FALSE\n");
            return result;
        }
        kept.SetBinary(L"SerialID_Data", serial, static_cast<DWORD>(result));
        if (kind != nullptr) kept.SetBinary(L"SerialID_Kind", kind, 1);
        return result;
    }
    if (result == -59 || printer == nullptr || size == nullptr) return result;
    trace.Trace(L"PrGetSerialID : GetSerialID Failed\n");
    bool haveDriver = false;
    const CStmString key = SerialKey(printer, haveDriver);
    if (!haveDriver) return -52;
    RegistryLayer layer(printer);
    CVantryRegKey kept;
    if (layer.ok) kept.Open(key, KEY_READ);
    if (!kept.IsOpen()) {
        trace.Trace(L"ERROR : Registry not opened.\n");
        return result;
    }
    const DWORD stored = kept.GetValueSize(L"SerialID_Data");
    if (stored == 0 || serial == nullptr || stored > *size) {
        trace.Trace(L"ERROR : GetBinarySize.\n");
        return result;
    }
    BYTE storedKind = 255;
    if (!kept.GetBinary(serial, L"SerialID_Data")) return result;
    if (kind != nullptr && !kept.GetBinary(&storedKind, L"SerialID_Kind")) return result;
    if (kind != nullptr) *kind = storedKind;
    *size = stored;
    return static_cast<int32_t>(stored);
}

int WINAPI PrGetSerialID2(LPCWSTR printer, BYTE* serial, DWORD* size, BYTE* kind, int keptOnly) {
    CStmTrace trace(L"PrGetSerialID2");
    if (keptOnly == 0) {
        trace.Trace(L"bUseCache = FALSE.\n");
        return PrGetSerialID(printer, serial, size, kind);
    }
    trace.Trace(L"bUseCache = TRUE.\n");
    if (printer == nullptr) return -50;
    bool haveDriver = false;
    const CStmString key = SerialKey(printer, haveDriver);
    if (!haveDriver) return -52;
    RegistryLayer layer(printer);
    CVantryRegKey kept;
    if (layer.ok) kept.Open(key, KEY_READ);
    if (!kept.IsOpen()) return -60;
    const DWORD stored = kept.GetValueSize(L"SerialID_Data");
    if (stored == 0) return -65;
    if (size == nullptr || *size < stored) {
        trace.Trace(L"ERROR : ERR_SIZE_OF_MEMORY. dwBufSize[%d],lpdwSize[%d]\n", stored, size != nullptr ? *size : 0);
        if (size != nullptr) *size = stored;
        return -59;
    }
    if (serial == nullptr || kind == nullptr) {
        trace.Trace(L"ERROR : ERR_NOT_STATUSBUFFER.\n");
        return -51;
    }
    if (!kept.GetBinary(serial, L"SerialID_Data") || !kept.GetBinary(kind, L"SerialID_Kind")) return -60;
    *size = stored;
    return static_cast<int32_t>(stored);
}

int WINAPI PrSetSerialData(LPCWSTR serial) {
    if (serial == nullptr || *serial == 0) return 0;
    TellvaneApp().m_strSerialData = serial;
    return 1;
}
