/*
 * Reads a driver's ordering addresses from the registry. OrderingKeyPath builds the key path,
 * GetNewInkOrderURL reads one value below it, and GetSmrtTrelmoIntroURL is the same read with a
 * fixed value name. The output text is cleared before anything can fail, so a false result leaves
 * it empty.
 */
#include "driver/statusmonitor/ordering/OrderUrls.h"

#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <cwchar>

namespace {
constexpr DWORD kUrlValueBytes = 260;
}

// On failure the caller's path stays as it was; a formatted path needs room for its terminator
// within the 260 characters.
bool OrderingKeyPath(const wchar_t* driver, CStmString& path) {
    if (driver == nullptr) return false;
    wchar_t buffer[260] = {};
    const int n = swprintf(buffer, 260, L"software\\Norda\\%ls IO_URL", driver);
    if (n < 0 || n >= 260) return false;
    path = buffer;
    return true;
}

bool GetNewInkOrderURL(const wchar_t* valueName, const wchar_t* driver, int, CStmString& url) {
    CStmTrace trace(L"GetNewInkOrderURL");
    url.Empty();
    CStmString path;
    if (valueName == nullptr || !OrderingKeyPath(driver, path)) return false;
    CStmRegKey key;
    // The layered registry is tried only when this key cannot be opened. A key that opens without
    // the value ends in failure below.
    if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ)) {
        url = key.GetString(valueName, L"", kUrlValueBytes);
    } else {
        CVantryRegKey layered;
        if (!layered.Open(path, KEY_READ)) {
            trace.Trace(L"error : %d", static_cast<int>(GetLastError()));
            trace.Trace(L"can't open resigtry. (%s)", path.c_str());
            return false;
        }
        url = layered.GetString(valueName, L"", kUrlValueBytes);
    }
    if (url.IsEmpty()) {
        trace.Trace(L"error : %d", static_cast<int>(GetLastError()));
        trace.Trace(L"can't query value resigtry. (%s)", valueName);
        return false;
    }
    return true;
}

bool GetSmrtTrelmoIntroURL(const wchar_t*, const wchar_t* driver, int nameKind, CStmString& url) {
    return GetNewInkOrderURL(L"INK_IntroURL", driver, nameKind, url);
}
