// The user-defined paper dialog ("User Defined Paper Size", template 5540): creates, selects,
// overwrites and deletes named paper sizes of the model. The width comes from the model's roll
// widths ("UserDefineWidth"), the length is typed; sizes are in the settings' display unit (0.1 mm
// or 0.01 inch). Saved papers that the current source cannot take are grayed and refused. OK ends
// with the chosen saved paper's list position, Cancel with -1 (the DEVMODE copy put back, the
// paper size 256). Windows only.
#pragma once

#ifdef _WIN32
#include <string>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"

namespace kv::driverui {

class CDlgUser : public CComDlg {
public:
    static constexpr int kTemplate = 5540;
    static constexpr int kList = 5542, kRollNote = 5564, kName = 5545, kRollBox = 5562, kWidthEdit = 5547, kWidthList = 5563;
    static constexpr int kLength = 5551, kLengthSpin = 5552, kLengthRange = 5553, kMetric = 5555, kInch = 5556;
    static constexpr int kSave = 5557, kDelete = 5558, kOk = 5559, kCancel = 5560, kHelp = 5561;
    static constexpr int kUserDefinedData = 100;

    CDlgUser() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    int Width() const { return m_nWidth; }
    int Length() const { return m_nLength; }
    int Unit() const { return m_nUnit; }

private:
    int SavedCount();
    std::wstring SavedName(int index);
    bool SavedUsable(int index, std::uint32_t mask);
    std::uint32_t UsableMask();
    bool RollMode() const { return m_bRollMode; }
    void ReadRange();
    void FillWidthList();
    void ShowWidth();
    void FillList();
    void SelectEntry(int position);
    void OnNameChange();
    void ReadAndClamp();
    void StoreSize();
    void ShowSize();
    void OnUnit(int unit);
    void OnSave();
    void OnDelete();
    void Refresh();
    int Message(int id, UINT style, int number = -1);
    std::wstring Load(int id);

    int m_nUnit = 1;
    int m_nWidth = 0, m_nLength = 0;
    int m_min[2] = {}, m_max[2] = {};
    int m_nPosition = 0, m_nAccepted = 0;
    int m_nItemData = kUserDefinedData;
    std::wstring m_name;
    bool m_bOkAllowed = false, m_bModified = false, m_bDeleteAllowed = false, m_bNameAcceptable = false;
    bool m_bRollMode = false, m_bUpdating = false;
    std::vector<int> m_widths;
};

INT_PTR CALLBACK UserPaperDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
