#include "driver/statusmonitor/interface/StatusValues.h"

#include "driver/statusmonitor/utilities/StmRegKey.h"

namespace {

bool Empty(const wchar_t* s) { return s == nullptr || *s == 0; }

void SetValue(const wchar_t* name, const wchar_t* path, const wchar_t* value, DWORD v) {
    wchar_t key[MAX_PATH] = {};
    if (!StatusTargetKey(name, path, key)) return;
    CStmRegKey k(HKEY_CURRENT_USER, key, false, KEY_SET_VALUE | KEY_QUERY_VALUE);
    if (k.IsOpen()) k.SetDWORD(value, v);
}

}  // namespace

bool StatusTargetKey(const wchar_t* printerName, const wchar_t* printerPath, wchar_t* path) {
    if (!Empty(printerName)) return GetTargetPrnKey(printerName, false, path, MAX_PATH) == 0;
    if (!Empty(printerPath)) return GetTargetPrnKey(printerPath, true, path, MAX_PATH) == 0;
    return false;
}

DWORD GetComStatus(const wchar_t* printerName, const wchar_t* printerPath) {
    wchar_t key[MAX_PATH] = {};
    if (!StatusTargetKey(printerName, printerPath, key)) return 1;
    CStmRegKey k(HKEY_CURRENT_USER, key, false, KEY_READ);
    if (!k.IsOpen()) return 1;
    return k.GetDWORD(L"ComStatus", 2);
}

void SetRegComStatus1(const wchar_t* n, const wchar_t* p, DWORD v) { SetValue(n, p, L"ComStatus", v); }
void SetRegComStatus2(const wchar_t* n, const wchar_t* p, DWORD v) { SetValue(n, p, L"ComStatus2", v); }
void SetRegComStatus3(const wchar_t* n, const wchar_t* p, DWORD v) { SetValue(n, p, L"ComStatus3", v); }

int SetRegStatus(const wchar_t* printerName, const wchar_t* printerPath, const uint8_t* reply, uint32_t size,
                 uint32_t channelKind) {
    wchar_t key[MAX_PATH] = {};
    if (!StatusTargetKey(printerName, printerPath, key)) return 1;
    CStmRegKey k(HKEY_CURRENT_USER, key, false, KEY_SET_VALUE | KEY_QUERY_VALUE);
    if (!k.IsOpen()) return 2;
    RegSetValueExW(k.Handle(), L"Status", 0, REG_BINARY, reply, size);
    k.SetDWORD(L"Channel", channelKind);
    return 0;
}

int RegisterTargetPrinter(const wchar_t* printerName, const wchar_t* portName, const wchar_t* /*modelId*/, bool* network,
                          wchar_t* path, bool* created) {
    const bool net = Empty(printerName) && !Empty(portName);
    if (network != nullptr) *network = net;
    if (created != nullptr) *created = false;
    wchar_t local[MAX_PATH] = {};
    wchar_t* out = path != nullptr ? path : local;
    const wchar_t* name = net ? portName : printerName;
    if (GetTargetPrnKey(name, net, out, MAX_PATH) == 0) return 0;
    DeleteInvalidTargetPrnKeys();
    const int r = AddTargetPrnKey(name, net, out, MAX_PATH) == 0 ? 0 : 1;
    if (created != nullptr) *created = r == 0;
    return r;
}
