// The message dialog of the sheets (template 6380): an icon or a picture, the text, one or two
// buttons and for some kinds a box that stops the message from being shown again; the dialog
// grows with its text. Windows builds only.
#pragma once

#ifdef _WIN32
#include "driver/ui/sheets/ComDlg.h"

namespace kv::driverui {

// What a message kind (1-25) shows.
struct MessageKindInfo {
    int bitmap;          // 0: the information icon; -1: no image
    bool box;            // "Do not display this message again." shown
    std::uint32_t flag;  // the message flag the box sets
    int firstText;       // string of button 6384
    int secondText;      // string of button 6385, 0: one button
};
// Kinds 15 and 16 and unknown kinds: no image, the template's buttons.
MessageKindInfo GetMessageKindInfo(int kind);

struct MessageRecord {
    CSheetState* state;
    const wchar_t* text;
    const wchar_t* caption;
    int kind;
};

class CDlgMessage : public CComDlg {
public:
    static constexpr int kTemplate = 6380;
    static constexpr int kImage = 6381, kText = 6382, kDontShowAgain = 6383, kFirst = 6384, kSecond = 6385;
    CDlgMessage() : CComDlg(kTemplate) {}
    void Start(HWND window, const MessageRecord* record);
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    void Layout();
    void DrawImage(const DRAWITEMSTRUCT* item);
    MessageKindInfo m_info{};
    int m_nKind = 0;
};

INT_PTR CALLBACK MessageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
