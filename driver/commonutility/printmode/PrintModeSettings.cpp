#include "driver/commonutility/printmode/PrintModeSettings.h"

#include "common/ZULErrors.h"

#include <climits>
#include <memory>
#include <string>

namespace kv::oakridge {

namespace {

// The first direct child element of that name (exact, with any prefix), or null.
std::unique_ptr<ZULXmlNode> Child(const ZULXmlNode& parent, const wchar_t* name) {
    for (std::unique_ptr<ZULXmlNode> child = parent.FirstChild(); child; child = child->NextSibling())
        if (child->IsElement() && child->TagName() == name) return child;
    return nullptr;
}

// The document's first "setting" element: a child of the document element, or the document
// element itself.
std::unique_ptr<ZULXmlNode> Setting(const ZULXmlDocument& document) {
    std::unique_ptr<ZULXmlNode> root = document.DocumentElement();
    if (!root) return nullptr;
    if (root->TagName() == L"setting") return root;
    return Child(*root, L"setting");
}

}  // namespace

int DecimalValue(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + (text[i++] - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

bool FindCorrectionIndex(const ZULXmlDocument& document, int table, int mediaSysId, int qualitySysId, int& dataIndex) {
    const wchar_t* tableName = table == kCorrectionTablePrintCorrect ? L"print_correct"
                               : table == kCorrectionTableCalibration ? L"calibration"
                                                                      : nullptr;
    if (tableName == nullptr) return false;
    try {
        std::unique_ptr<ZULXmlNode> setting = Setting(document);
        if (!setting) return false;
        std::unique_ptr<ZULXmlNode> element = Child(*setting, tableName);
        if (!element) return false;
        for (std::unique_ptr<ZULXmlNode> apply = element->FirstChild(); apply; apply = apply->NextSibling()) {
            if (!apply->IsElement() || apply->TagName() != L"apply") continue;
            std::wstring media, quality, index;
            if (!apply->Attribute(L"media_sys_id", media) || !apply->Attribute(L"quality_sys_id", quality) ||
                !apply->Attribute(L"data_index", index))
                return false;
            if (DecimalValue(media) == mediaSysId && DecimalValue(quality) == qualitySysId) {
                dataIndex = DecimalValue(index);
                return true;
            }
        }
    } catch (...) {
        return false;
    }
    return false;
}

int ReadCutLength(const ZULXmlDocument& document, int mediaSysId, CutLength& out) {
    try {
        std::unique_ptr<ZULXmlNode> setting = Setting(document);
        if (!setting) return ZULERROR_SYSTEM;
        std::unique_ptr<ZULXmlNode> element = Child(*setting, L"cut_length");
        if (!element) return ZULERROR_SYSTEM;
        std::wstring def, top, bottom;
        element->Attribute(L"default", def);
        element->Attribute(L"ex_printarea_max_top", top);
        element->Attribute(L"ex_printarea_max_bottom", bottom);
        if (def.empty() || top.empty() || bottom.empty()) return ZULERROR_EMPTY_VALUE;
        CutLength result;
        result.cutLength = DecimalValue(def);
        result.printAreaMaxTop = DecimalValue(top);
        result.printAreaMaxBottom = DecimalValue(bottom);
        for (std::unique_ptr<ZULXmlNode> paper = element->FirstChild(); paper; paper = paper->NextSibling()) {
            if (!paper->IsElement() || paper->TagName() != L"paper") continue;
            std::wstring media;
            if (!paper->Attribute(L"media_sys_id", media) || media.empty()) continue;
            if (DecimalValue(media) != mediaSysId) continue;
            std::wstring length;
            paper->Attribute(L"length", length);
            if (length.empty()) return ZULERROR_EMPTY_VALUE;
            result.cutLength = DecimalValue(length);
            break;
        }
        out = result;
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}

}  // namespace kv::oakridge
