/*
 * Reads and writes the register's settings in one profile file and looks up its message texts in
 * another. Settings are keys of a single section, while messages are kept in one section per
 * language, with the message number as key. Read, Write and the building of the language list do
 * not take m_lock: the methods here that hold it call them, and taking a std::mutex twice on one
 * thread would block.
 */
#include "station/register/common/ConfigFile.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/register/common/PrinterRegisterUtility.h"

#include <string>

namespace {
constexpr wchar_t kSection[] = L"Config";
constexpr DWORD kTextChars = 512;
}  // namespace

ConfigFile::ConfigFile() {
    if (!PrinterRegisterUtility::GetModulePath(ZULDataID_AutoPrinterRegisterCfg, ZULModuleKind_Data, ZULPath_Full, m_settings) ||
        !PrinterRegisterUtility::GetModulePath(ZULDataID_AutoPrinterRegisterDat, ZULModuleKind_Data, ZULPath_Full, m_messages))
        ZUL_LOG(1, "Failed to GetConfigFilePath");
}

ConfigFile::ConfigFile(std::wstring settingsPath, std::wstring messagePath)
    : m_settings(std::move(settingsPath)), m_messages(std::move(messagePath)) {}

std::wstring ConfigFile::Read(const wchar_t* key, const wchar_t* defaultValue) {
    // Holds 511 characters and the terminator; longer values are cut by the profile call.
    wchar_t text[kTextChars] = {};
    ::GetPrivateProfileStringW(kSection, key, defaultValue, text, kTextChars, m_settings.c_str());
    return text;
}

bool ConfigFile::Write(const wchar_t* key, const wchar_t* value) {
    if (!::WritePrivateProfileStringW(kSection, key, value, m_settings.c_str())) {
        ZULLogCheckBail(__FILE__, __LINE__, "bWrite != false");
        return false;
    }
    return true;
}

bool ConfigFile::IsEnable(const wchar_t* key) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Off unless the value is exactly Enable. A missing key reads as Disable, and a value such as
    // enable in small letters also counts as off.
    return Read(key, L"Disable") == L"Enable";
}

bool ConfigFile::IsRebootEnabled() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Here a missing key means on, the reverse of IsEnable.
    return Read(L"Reboot", L"Enable") == L"Enable";
}

int ConfigFile::GetMessageDisplayTime() {
    std::lock_guard<std::mutex> lock(m_lock);
    // In seconds; 600 when the key is missing.
    return static_cast<int>(::GetPrivateProfileIntW(kSection, L"MessageDisplayTime", 600, m_settings.c_str()));
}

int ConfigFile::GetStringIDAnsweredYes() {
    // 0 means that no answer is stored. After AnsweredYesTo this gives 101, until
    // DeleteStringIDAnsweredYes removes the key.
    const int id = static_cast<int>(::GetPrivateProfileIntW(kSection, L"Answered", 0, m_settings.c_str()));
    ZUL_LOG(3, "StringID=%d", id);
    return id;
}

int ConfigFile::GetErrorStringID() {
    const int id = static_cast<int>(::GetPrivateProfileIntW(kSection, L"Error", 0, m_settings.c_str()));
    ZUL_LOG(3, "StringID=%d", id);
    return id;
}

bool ConfigFile::AnsweredYesTo() {
    std::lock_guard<std::mutex> lock(m_lock);
    return Write(L"Answered", L"101");
}

bool ConfigFile::SetErrorStringID() {
    std::lock_guard<std::mutex> lock(m_lock);
    return Write(L"Error", L"103");
}

void ConfigFile::DeleteStringIDAnsweredYes() {
    // A null value removes the key itself, so the next read falls back to its default of 0.
    if (!::WritePrivateProfileStringW(kSection, L"Answered", nullptr, m_settings.c_str())) ZUL_LOG(1, "Delete Answered");
}

void ConfigFile::DeleteErrorStringID() {
    if (!::WritePrivateProfileStringW(kSection, L"Error", nullptr, m_settings.c_str())) ZUL_LOG(1, "Delete Error");
}

bool ConfigFile::SetAutoPrinterReplace(bool enable) {
    std::lock_guard<std::mutex> lock(m_lock);
    return Write(L"AutoPrinterReplace", enable ? L"Enable" : L"Disable");
}

void ConfigFile::MakeLangNameCandidateList(std::vector<std::wstring>& names) {
    // Found by name at run time, as a system without it simply offers English.
    using GetLanguage = LANGID(WINAPI*)();
    LANGID language = 0;
    if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
        if (auto get = reinterpret_cast<GetLanguage>(reinterpret_cast<void*>(::GetProcAddress(kernel, "GetUserDefaultLangID"))))
            language = get();
    }
    ZUL_LOG(5, "langid=%d", static_cast<int>(language));
    MakeLangNameCandidateList(language, names);
}

// Puts the most specific language first and English last. For Swiss German, 0x0807, the exact
// locale comes first; the mask 0x3FF then leaves the primary language 0x07, which
// ConvertDefaultLocale turns into German, 0x0407; 1033 closes the list. Duplicates are kept, as
// they only cost a repeated lookup.
void ConfigFile::MakeLangNameCandidateList(LANGID language, std::vector<std::wstring>& names) {
    names.clear();
    std::vector<LCID> locales;
    if (language != 0) {
        locales.push_back(::ConvertDefaultLocale(MAKELCID(language, SORT_DEFAULT)));
        locales.push_back(::ConvertDefaultLocale(MAKELCID(language & 0x3FF, SORT_DEFAULT)));
    }
    locales.push_back(1033);
    for (LCID lcid : locales) {
        ZUL_LOG(5, "push lcid=%d", static_cast<int>(lcid));
        for (LCTYPE type : {LOCALE_SABBREVLANGNAME, LOCALE_SISO639LANGNAME}) {
            wchar_t name[4] = {};
            // Room for three letters and the terminator. A name that does not fit makes the call
            // return 0 and is left out.
            if (::GetLocaleInfoW(lcid, type, name, 4) > 0) names.emplace_back(name);
        }
    }
}

// The first candidate section with a non-empty value for the number wins, so a text missing in the
// user's language is taken from a later one. If no section has it, text stays empty.
bool ConfigFile::GetString(int messageId, std::wstring& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    text.clear();
    std::vector<std::wstring> candidates;
    MakeLangNameCandidateList(candidates);
    const std::wstring id = std::to_wstring(messageId);
    for (const std::wstring& section : candidates) {
        ZUL_LOG_W(5, L"Lcid=%s, StringId=%s", section.c_str(), id.c_str());
        wchar_t value[kTextChars] = {};
        ::GetPrivateProfileStringW(section.c_str(), id.c_str(), L"", value, kTextChars, m_messages.c_str());
        if (value[0] != L'\0') {
            text = value;
            ZUL_LOG_W(5, L"Success String=%s", value);
            break;
        }
    }
    return true;
}
