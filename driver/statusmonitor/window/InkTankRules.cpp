#include "driver/statusmonitor/window/InkTankRules.h"

#include <algorithm>
#include <cwctype>

std::vector<std::wstring> CartridgeCodeLabels(const std::wstring& reply, int inks) {
    inks = std::clamp(inks, 0, kInkTankMaxInks);
    std::vector<std::wstring> labels(static_cast<size_t>(inks));
    std::wstring text = reply;
    const size_t first = text.find(L';');
    text = first == std::wstring::npos ? std::wstring() : text.substr(first + 1);
    for (int i = 0; i < inks; ++i) {
        // A piece ends at its "," (the last ink's at the list's ";"), never past the list's end:
        // a reply with fewer codes than inks leaves the remaining labels empty.
        const size_t at = i == inks - 1 ? text.find(L';') : text.find_first_of(L",;");
        if (at == std::wstring::npos) continue;  // no separator: nothing for this ink
        std::wstring piece = text.substr(0, at);
        while (!piece.empty() && std::iswspace(piece.back())) piece.pop_back();
        if (piece.find(L"NAVL") == std::wstring::npos) labels[static_cast<size_t>(i)] = piece;
        text.erase(0, at + 1);
    }
    return labels;
}

InkLevel InkLevelOf(uint8_t replyByte) {
    switch (replyByte) {
    case 0xFE: return {100, false};
    case 0xFD: case 0xFB: case 0xFA: return {0, false};
    default: return {std::min<int32_t>(replyByte, 100), true};
    }
}

int InkTankInkCount(int32_t inkCountMax, int32_t inkCount) {
    const int32_t n = inkCountMax != 0 ? inkCountMax : inkCount;
    return std::clamp<int32_t>(n, 0, kInkTankMaxInks);
}
