#include "driver/statusmonitor/ordering/TargetKeys.h"

#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <windows.h>

#include <cwchar>
#include <string>

int CreateMonitoringReg(const wchar_t* printer, wchar_t* path, size_t pathChars) {
    if (printer == nullptr || *printer == 0 || path == nullptr) return -1;
    // One maker or cleaner of target keys at a time: a key made here is named before another
    // process's clean-up can see it without a name.
    CTargetKeyLock lock;
    {
        CStmRegKey list(HKEY_CURRENT_USER, kLocalTargetList, false, KEY_READ);
        if (!list.IsOpen()) {
            list.Create(HKEY_CURRENT_USER, kLocalTargetList, KEY_ALL_ACCESS);
            if (!list.IsOpen()) return -1;
        }
    }
    // The printer's own key wherever it stands, so that no second key is made for one printer
    // when a lower number is free.
    wchar_t found[kTargetPathChars] = {};
    std::wstring keyPath;
    CStmRegKey key;
    if (GetTargetPrnKey(printer, false, found, kTargetPathChars) == 0) {
        keyPath = found;
        key.Open(HKEY_CURRENT_USER, found, KEY_ALL_ACCESS);  // a failure shows as a write failure
    } else {
        for (uint32_t k = 0;; ++k) {
            if (k == 0xFFFFFFFFu) return -1;
            keyPath = std::wstring(kLocalTargetList) + L"\\" + TargetKeyName(k);
            CStmRegKey probe(HKEY_CURRENT_USER, keyPath.c_str(), false, KEY_READ);
            if (probe.IsOpen()) continue;
            key.Create(HKEY_CURRENT_USER, keyPath.c_str(), KEY_ALL_ACCESS);
            if (!key.IsOpen()) return -1;
            break;
        }
    }
    if (!key.SetString(L"Name", printer) || !key.SetDWORD(L"Setting", 0) || !key.SetDWORD(L"Timer", 10)) return -1;
    key.Close();
    if (keyPath.size() + 1 > pathChars) return -1;
    std::wcscpy(path, keyPath.c_str());
    return static_cast<int>(keyPath.size());
}
