#include "driver/statusmonitor/interface/StmContext.h"
#include "platform/handles.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

CStmContext& StmContext() {
    static CStmContext context;
    return context;
}

namespace {

// The UI resource module of the context (Windows); natively there is none and every text is
// empty.
class CStmModuleTexts final : public CStmTexts {
public:
    CStmString LoadText(uint32_t id) const override {
        CStmString text;
#ifdef _WIN32
        HINSTANCE module = static_cast<HINSTANCE>(StmContext().uiResourceModule);
        if (module != nullptr) text.LoadString(id, module);
#else
        (void)id;
#endif
        return text;
    }

    bool IsRtlReading() const override {
#ifdef _WIN32
        // Dialog template 102 with WS_EX_RTLREADING (DLGTEMPLATEEX or DLGTEMPLATE).
        HINSTANCE module = static_cast<HINSTANCE>(StmContext().uiResourceModule);
        if (module == nullptr) return false;
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(102), reinterpret_cast<LPCWSTR>(RT_DIALOG));
        if (found == nullptr) return false;
        const DWORD size = SizeofResource(module, found);
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
        if (bytes == nullptr || size < 12) return false;
        DWORD exStyle = 0;
        const bool extended = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
        if (extended && size >= 16) std::memcpy(&exStyle, bytes + 8, 4);
        else if (!extended) std::memcpy(&exStyle, bytes + 4, 4);
        return (exStyle & WS_EX_RTLREADING) != 0;
#else
        return false;
#endif
    }

    CStmString MeasurementSystem() const override {
#ifdef _WIN32
        wchar_t value[4] = {};
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, 4) > 0) return CStmString(value);
#endif
        return CStmString(L"0");
    }

    int32_t UserNation() const override {
#ifdef _WIN32
        kv::platform::UniqueHKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International\\Geo", 0, KEY_READ, key.put()) != ERROR_SUCCESS)
            return -1;
        wchar_t value[16] = {};
        DWORD size = sizeof(value) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc = RegQueryValueExW(key.get(), L"Nation", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        if (rc != ERROR_SUCCESS || type != REG_SZ || value[0] == 0) return -1;
        return static_cast<int32_t>(wcstol(value, nullptr, 10));
#else
        return -1;
#endif
    }
};

}  // namespace

const CStmTexts& StmTexts() {
    static const CStmModuleTexts moduleTexts;
    const CStmTexts* texts = StmContext().texts;
    return texts ? *texts : moduleTexts;
}
