/*
 * Measures the text in the control's own font and sets either the whole text or the first
 * shortened form that fits. Where memory, the client size, the device context or a measurement
 * fails, the unshortened text is set instead.
 */
#include "driver/statusmonitor/window/StmControl.h"

#include "platform/handles.h"

#include <cwchar>
#include <vector>

void CStmControl::SetFittedText(const wchar_t* text) {
    if (m_hWnd == nullptr) return;
    if (text == nullptr) text = L"";
    const size_t length = std::wcslen(text);
    std::vector<wchar_t> buffer;
    try {
        // Room for the text, three dots and the terminator. A text of 10 characters gets 14
        // places; the first cut, at 9, writes dots to 9, 10 and 11 and the zero to 12.
        buffer.assign(length + 4, L'\0');
    } catch (...) {
        SetWindowTextW(m_hWnd, text);
        return;
    }
    std::wmemcpy(buffer.data(), text, length);
    RECT client{};
    if (!GetClientRect(m_hWnd, &client)) {
        SetWindowTextW(m_hWnd, text);
        return;
    }
    if (const auto dc = kv::platform::UniqueWindowDC::Get(m_hWnd)) {
        LOGFONTW logical{};
        kv::platform::UniqueFont font;
        const auto current = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        if (current != nullptr && GetObjectW(current, sizeof(logical), &logical) != 0)
            font.reset(CreateFontIndirectW(&logical));
        // Declared after font, so it is destroyed before the font it selected.
        const kv::platform::SelectedObject selected(dc.get(), font.get());
        const LONG width = client.right - client.left;
        size_t cut = length;  // the text ends here (then "..." follows)
        while (cut > 0) {
            SIZE size{};
            const int shown = static_cast<int>(std::wcslen(buffer.data()));
            if (!GetTextExtentPoint32W(dc.get(), buffer.data(), shown, &size)) {
                std::wmemcpy(buffer.data(), text, length);
                buffer[length] = 0;
                break;
            }
            // The comparison is strict: a text exactly as wide as the client area is still
            // shortened.
            if (size.cx < width) break;
            const wchar_t* prev = CharPrevW(buffer.data(), buffer.data() + cut);
            cut = static_cast<size_t>(prev - buffer.data());
            std::wcscpy(buffer.data() + cut, L"...");
        }
    }
    SetWindowTextW(m_hWnd, buffer.data());
}
