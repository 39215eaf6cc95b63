#include "driver/statusmonitor/programs/common/ParamFileRules.h"

#include "driver/statusmonitor/programs/common/StmProgramNames.h"

namespace {

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i] != 0; ++i)
        if (i >= text.size() || Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

}  // namespace

bool StmIsWriterParamFile(const std::wstring& fullPath, const std::vector<std::wstring>& folders) {
    if (fullPath.find(L"..") != std::wstring::npos || fullPath.find(L'/') != std::wstring::npos) return false;
    if (fullPath.find(L':', 2) != std::wstring::npos) return false;
    const size_t slash = fullPath.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    const std::wstring folder = fullPath.substr(0, slash + 1), name = fullPath.substr(slash + 1);
    bool prefixed = false;
    for (const wchar_t* prefix : kStmParamFilePrefixes) prefixed = prefixed || StartsNoCase(name, prefix);
    if (!prefixed) return false;
    for (std::wstring allowed : folders) {
        if (allowed.empty()) continue;
        if (allowed.back() != L'\\') allowed += L'\\';
        if (SameNoCase(folder, allowed)) return true;
    }
    return false;
}
