// The favourite-settings dialog ("Save/Delete Favorite Setting", template 5400): stores the
// current settings under a name with a comment, overwrites or deletes stored favourites, and
// compares a stored favourite with the current settings item by item (the settings summary
// texts). Favourites live in the user-settings file; Close puts the settings back as they were
// when the dialog opened. Windows only.
#pragma once

#ifdef _WIN32
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/SettingText.h"

namespace kv::driverui {

// What the groups of the dialog share.
struct CFavoriteState {
    std::wstring name;     // at most 255 characters
    std::wstring comment;  // at most 255 characters
    SYSTEMTIME created{};
    bool commentEditable = false, saveEnabled = false, deleteEnabled = false, closeEnabled = true;
    int position = -1;  // the list position of the entry in edit
    bool loaded = false;
    // Cuts an edit's text to n characters: a line break whose line feed stands at n goes whole;
    // the caret ends at n.
    static void LimitEditText(HWND edit, int n);
};

class CDlgSave : public CComDlg {
public:
    static constexpr int kTemplate = 5400;
    static constexpr int kList = 5402, kName = 5404, kCommentLabel = 5405, kComment = 5406, kDate = 5408, kItems = 5409;
    static constexpr int kSave = 5410, kDelete = 5411, kClose = 5412, kHelp = 5413;
    static constexpr int kNameChars = 31, kCommentChars = 255;

    CDlgSave() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    // The favourite index a list position stands for (the newest at the bottom).
    static int FavoriteOfPosition(int count, int position) { return count - 1 - position; }
    // Rows of the item list: label, current value, favourite value ("-" where none).
    struct Row { std::wstring label, current, favorite; };
    static std::vector<Row> ItemRows(CSettingText& texts, int favorite);

private:
    int FavoriteCount();
    void FillList();
    void OnSelChange();
    void OnNameChange();
    void UpdateControls();
    void UpdateNameArea();
    void UpdateCommentArea();
    void ShowItems();
    void OnSave();
    void OnDelete();
    int Ask(int kind);
    int FindByName(const std::wstring& name);
    std::wstring Load(int id);

    CFavoriteState m_state;
    bool m_bSelectionChanged = false, m_bNameEdited = false, m_bCommentEdited = false;
    bool m_bUpdating = false;  // the dialog writes an edit itself: its EN_CHANGE is no typing
    int m_nShownFavorite = -2;
    std::unique_ptr<ISettingTextSource> m_pTexts;
    std::unique_ptr<CSettingText> m_pText;
};

INT_PTR CALLBACK FavoriteDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
