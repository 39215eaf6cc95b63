#include "driver/statusmonitor/programs/common/SetupRules.h"

#include <cwctype>

namespace {

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool SetupTagsPass(const std::vector<std::wstring>& tags, const SetupSystem& s) {
    if (tags.empty() || tags[0].empty()) return true;
    bool fits = false, excluded = false;
    for (const std::wstring& t : tags) {
        if (t.empty()) break;
        if (t == L"ALL") fits = true;
        else if (t == L"WIN9X") fits = fits || s.osClass == 1;
        else if (t == L"WINNT40") fits = fits || s.osClass == 2;
        else if (t == L"WIN2000") fits = fits || s.osClass == 3;
        else if (t == L"WINNT") fits = fits || s.osClass == 2 || s.osClass == 3;
        else if (t == L"WIN2KLATER") fits = fits || s.xpOrLater;
        else if (t == L"BUILD64") excluded = excluded || !s.system64;
        else if (t == L"BUILD32") excluded = excluded || s.system64;
    }
    return fits && !excluded;
}

std::wstring ExpandInfValue(const std::wstring& text, const std::wstring& driverDirectory, const std::wstring& systemDirectory) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L'"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == L'"') {
                    if (i + 1 < text.size() && text[i + 1] == L'"') {
                        out.push_back(L'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.push_back(text[i++]);
            }
            continue;
        }
        if (c == L' ' || c == L'+') {
            ++i;
            continue;
        }
        if (text.compare(i, 9, L"DRIVERDIR") == 0) out += driverDirectory;
        else if (text.compare(i, 9, L"SYSTEMDIR") == 0) out += systemDirectory;
        while (i < text.size() && text[i] != L' ' && text[i] != L'+') ++i;
    }
    return out;
}

bool MatchKickModuleKey(const std::wstring& key, const std::wstring& pattern) {
    if (key.size() != pattern.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (pattern[i] != L'?' && Lower(key[i]) != Lower(pattern[i])) return false;
    return true;
}

int SplitRegistryRoot(const std::wstring& keyPath, std::wstring& path) {
    static const wchar_t* roots[] = {L"HKEY_CLASSES_ROOT\\", L"HKEY_CURRENT_USER\\", L"HKEY_LOCAL_MACHINE\\"};
    for (int r = 0; r < 3; ++r) {
        const std::wstring root = roots[r];
        if (keyPath.compare(0, root.size(), root) == 0) {
            path = keyPath.substr(root.size());
            return r;
        }
    }
    path.clear();
    return -1;
}

std::wstring SplitPrinterFriendlyName(const std::wstring& name) {
    std::wstring out = name.substr(0, name.find(L','));
    if (!out.empty() && (out.back() == L' ' || out.back() < 0x20)) out.pop_back();
    return out;
}

bool InfDataIsNumber(const std::wstring& data, unsigned long& value) {
    if (data.empty() || data[0] < L'0' || data[0] > L'9') return false;
    value = 0;
    for (size_t i = 0; i < data.size() && data[i] >= L'0' && data[i] <= L'9'; ++i)
        value = value * 10 + static_cast<unsigned long>(data[i] - L'0');
    return true;
}

bool UsesSharingAgent4(const std::wstring& controlModule, int32_t libraryVersion, const std::wstring& library) {
    if (controlModule.empty()) return false;
    if (libraryVersion != 0) return static_cast<uint32_t>(libraryVersion) >= 4;
    std::wstring upper = library;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    return upper == L"RYXAPI4.DLL";
}

// The uninstall used to remove the agent while exactly one other driver still used it.
bool MayRemoveSharingAgent(int otherDriversUsingIt) { return otherDriversUsingIt <= 0; }

int SharingAgentRequestOfMode(int mode) {
    switch (mode) {
    case 0: return 3;  // uninstall
    case 1: return 2;  // install and start
    case 4: return 4;  // install, start and the firewall's allow list
    default: return 1;
    }
}
